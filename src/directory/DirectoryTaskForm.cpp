/*
 * Holds the task dialog's state apart from its window: the site and six ComboState boxes.
 * Construction and setSite empty all six combos and fill them for the chosen site. selectItem
 * records a pick and, for the province combo, refills the city combo from the site's region table.
 * queryInput copies the current texts and indices into a DirectoryQueryInput. The Industry combo
 * is only ever cleared here, never filled.
 */
#include "directory/DirectoryTaskForm.h"

#include "directory/RegionTables.h"

namespace qorvane {
namespace {

constexpr const char* kProvince = "省份";
constexpr const char* kCity = "地级市";

/// `text` cut at `separator`.
std::vector<std::string> split(std::string_view text, char separator)
{
    // Empty text gives one empty part, and adjacent separators give empty parts: "a,,b" gives "a",
    // "", "b".
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        // When no separator is left, at is npos and substr clamps the count, taking the rest of
        // the text.
        parts.emplace_back(text.substr(from, at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

std::string trimSpaces(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

/// The part after ":" of a "short:full" entry.
std::string fullName(std::string_view entry)
{
    // An entry without a colon is returned whole.
    const std::size_t colon = entry.find(':');
    return std::string(colon == std::string_view::npos ? entry : entry.substr(colon + 1));
}

} // namespace

void ComboState::clear()
{
    items.clear();
    text.clear();
    index = -1;
}

DirectoryTaskForm::DirectoryTaskForm()
{
    // The default site is Alibaba, so the combos are filled to match it.
    fillAlibaba();
}

void DirectoryTaskForm::setSite(DirectorySite site)
{
    m_site = site;
    if (site == DirectorySite::Alibaba)
        fillAlibaba();
    else
        fillHc360();
}

void DirectoryTaskForm::fillAlibaba()
{
    for (ComboState& combo : m_combos)
        combo.clear();
    m_combos[BusinessMode].items = {"所有经营模式", "生产加工", "经销批发", "招商代理", "商业服务"};
    m_combos[Time].items = {"所有注册年份", "超过5年", "超过3年", "超过1年", "不满1年"};
    m_combos[Member].items = {"所有会员", "诚信通企业会员", "诚信通海外会员"};
    m_combos[Province].items = {kProvince};
    for (const RegionRow& row : alibabaRegions())
        m_combos[Province].items.emplace_back(row.key);
    // Each default text is the first item, but the index stays -1 until the user picks, so
    // queryInput passes -1 for combos left untouched.
    m_combos[Member].text = "所有会员";
    m_combos[Time].text = "所有注册年份";
    m_combos[BusinessMode].text = "所有经营模式";
    m_combos[City].text = kCity;
    m_combos[Province].text = kProvince;
}

void DirectoryTaskForm::fillHc360()
{
    for (ComboState& combo : m_combos)
        combo.clear();
    m_combos[BusinessMode].items = {"所有经营模式", "生产型", "贸易型", "服务型", "政府或其他机构"};
    // The labels keep their order 1, 3, 7, 5, 20, 30; the fifth sends 15.
    m_combos[Time].items = {"所有发布时间", "1天内的信息",  "3天内的信息", "7天内的信息",
                            "5天内的信息",  "20天内的信息", "30天内的信息"};
    m_combos[Member].items = {"所有会员", "买卖通会员"};
    m_combos[Province].items = {kProvince};
    for (const RegionRow& row : hc360Regions())
        m_combos[Province].items.push_back(fullName(row.key));
    m_combos[Member].text = "所有会员";
    m_combos[Time].text = "所有发布时间";
    m_combos[BusinessMode].text = "所有经营模式";
    m_combos[City].text = kCity;
    m_combos[Province].text = kProvince;
}

void DirectoryTaskForm::selectItem(Combo which, int index)
{
    ComboState& combo = m_combos[which];
    // An index out of range leaves the combo and the city list unchanged.
    if (index < 0 || index >= static_cast<int>(combo.items.size()))
        return;
    combo.index = index;
    combo.text = combo.items[static_cast<std::size_t>(index)];
    if (which == Province)
        provinceChanged();
}

void DirectoryTaskForm::provinceChanged()
{
    const int i = m_combos[Province].index;
    // Index 0 is the "省份" placeholder and -1 means nothing is picked; neither refills the cities.
    if (i < 1)
        return; // "省份": the city combo keeps its items
    ComboState& city = m_combos[City];
    city.clear();
    // Item 0 is the placeholder, so the region row is one lower: province index 5 reads region row
    // 4.
    const auto row = static_cast<std::size_t>(i - 1);
    if (m_site == DirectorySite::Alibaba) {
        city.text = kCity;
        if (i < 5)
            return; // 江浙沪, 华东地区, 华南地区, 华中地区 offer no cities
        city.items.emplace_back(kCity);
        const std::string_view cities = alibabaRegions()[row].cities;
        // An empty city list keeps only the placeholder; splitting "" would add one empty item.
        if (!cities.empty()) {
            for (const std::string& item : split(cities, ','))
                city.items.push_back(trimSpaces(item));
        }
        return;
    }
    city.items.emplace_back(kCity);
    // Each Hc360 city entry is also reduced to its full name.
    for (const std::string& entry : split(hc360Regions()[row].cities, ','))
        city.items.push_back(fullName(entry));
    city.text = kCity;
}

DirectoryQueryInput DirectoryTaskForm::queryInput(int year) const
{
    DirectoryQueryInput input;
    input.site = m_site;
    input.keyword = keyword;
    input.provinceText = m_combos[Province].text;
    input.cityText = m_combos[City].text;
    // The indices are passed as they stand, -1 for a combo never picked.
    input.businessModeIndex = m_combos[BusinessMode].index;
    input.timeIndex = m_combos[Time].index;
    input.memberIndex = m_combos[Member].index;
    input.memberText = m_combos[Member].text;
    input.scopeAll = scopeAll;
    input.year = year;
    return input;
}

} // namespace qorvane
