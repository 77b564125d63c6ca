#include "db/RegionMatcher.h"

#include <algorithm>
#include <array>

namespace qorvane {
namespace {

// Endings people write or leave off, longest first where one ends another.
constexpr std::array<std::string_view, 7> kProvinceEndings = {
    "维吾尔自治区", "壮族自治区", "回族自治区", "特别行政区", "自治区", "省", "市"};
constexpr std::array<std::string_view, 9> kCityEndings = {"自治州", "自治县", "地区", "林区", "盟",
                                                          "市",     "州",     "县",   "区"};
// A province's ending where a region's text goes on with its city ("江苏省淮安市").
constexpr std::array<std::string_view, 6> kProvinceJoints = {
    "维吾尔自治区", "壮族自治区", "回族自治区", "自治区", "省", "市"};

/// Cities renamed since the shipped data was made: the new name stands for the old.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kRenamedCities = {{
    {"襄阳", "襄樊"},
}};

std::size_t characters(std::string_view utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

/// `name` without one of `endings`, unless fewer than two characters would be left.
template <std::size_t N>
std::string_view withoutEnding(std::string_view name,
                               const std::array<std::string_view, N>& endings)
{
    for (std::string_view ending : endings) {
        if (name.ends_with(ending) && characters(name.substr(0, name.size() - ending.size())) >= 2)
            return name.substr(0, name.size() - ending.size());
    }
    return name;
}

/// What follows the province in a region's text: "淮安市" of "江苏省淮安市", "" of "北京市".
std::string_view cityPart(std::string_view region, std::string_view provinceName,
                          std::string_view provinceCore)
{
    if (region.starts_with(provinceName))
        region.remove_prefix(provinceName.size());
    else if (region.starts_with(provinceCore))
        region.remove_prefix(provinceCore.size());
    else
        return region;
    for (std::string_view joint : kProvinceJoints) {
        if (region.starts_with(joint)) {
            region.remove_prefix(joint.size());
            break;
        }
    }
    return region;
}

/// Whether two names without their endings are one: equal, or one the start of the other
/// ("大理" and "大理白族").
bool sameName(std::string_view a, std::string_view b)
{
    return characters(a) >= 2 && characters(b) >= 2 && (a.starts_with(b) || b.starts_with(a));
}

/// The one element whose core is `name`, else the one whose core is the same name; nullptr
/// when none or several fit.
template <typename T> const T* findByCore(const std::vector<T>& items, std::string_view name)
{
    for (const T& item : items) {
        if (item.core == name)
            return &item;
    }
    const T* found = nullptr;
    for (const T& item : items) {
        if (sameName(item.core, name)) {
            if (found)
                return nullptr;
            found = &item;
        }
    }
    return found;
}

} // namespace

RegionMatcher::RegionMatcher(const RegionTree& tree,
                             const std::vector<std::pair<std::string, std::int64_t>>& regions)
{
    for (const RegionTree::Province& treeProvince : tree.provinces) {
        Province province{std::string(withoutEnding(treeProvince.name, kProvinceEndings)), {}, {}};
        for (const std::string& city : treeProvince.cities) {
            // The rows the picker lists for the city; their most common 省份 text names it.
            const std::pair<std::string, std::int64_t>* best = nullptr;
            for (const auto& region : regions) {
                if (region.first.find(city) != std::string::npos &&
                    (!best || region.second > best->second))
                    best = &region;
            }
            if (!best)
                continue;
            const std::string_view part = cityPart(best->first, treeProvince.name, province.core);
            if (part.empty())
                province.municipality = best->first;
            else
                province.cities.push_back(
                    {std::string(withoutEnding(part, kCityEndings)), best->first});
        }
        m_provinces.push_back(std::move(province));
    }
}

std::optional<std::string> RegionMatcher::match(std::string_view provinceName,
                                                std::string_view cityName) const
{
    const Province* province =
        findByCore(m_provinces, withoutEnding(provinceName, kProvinceEndings));
    if (!province)
        return std::nullopt;
    // A municipality is one region: every district of it is that region.
    if (province->cities.empty())
        return province->municipality;
    const std::string_view core = withoutEnding(cityName, kCityEndings);
    const City* city = findByCore(province->cities, core);
    for (const auto& [now, before] : kRenamedCities) {
        if (!city && core == now)
            city = findByCore(province->cities, before);
    }
    if (!city)
        return std::nullopt;
    return city->region;
}

} // namespace qorvane
