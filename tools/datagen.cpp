// Builds the data files we ship: data.mdb (the segment classification table and the empty task
// tables) and add.dat (the region tree of the segment picker), from libphonenumber's Chinese
// geocoding data and the carrier prefixes of sys.ini.
//
// usage: qorvane_datagen SYS_INI OUT_DIR VERSION
//
// VERSION is the release's number for the data stamp (major × 1,000,000 + minor × 1,000 +
// patch); the stamp's digest covers the rows and the region tree, so that a user's copy can
// tell when the shipped data changed.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <set>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unicode/locid.h>
#include <vector>

#include "base/TextFile.h"
#include "db/Tables.h"
#include "numbers/RulesSettings.h"

namespace {

using qorvane::Carrier;
using qorvane::NumberRules;

constexpr std::int64_t kFirstSegment = 1300000;
constexpr std::int64_t kLastSegment = 1999999;
constexpr int kChinaCallingCode = 86;
constexpr std::string_view kCountryOnly = "中国";

struct Segment {
    std::string id;
    std::string region;
    std::string carrier;
};

/// Every segment the geocoder places below country level, in ascending order.
std::vector<Segment> classifySegments(const NumberRules& rules)
{
    i18n::phonenumbers::PhoneNumberOfflineGeocoder geocoder;
    const icu::Locale chinese("zh", "CN");
    std::vector<Segment> segments;
    for (std::int64_t segment = kFirstSegment; segment <= kLastSegment; ++segment) {
        i18n::phonenumbers::PhoneNumber number;
        number.set_country_code(kChinaCallingCode);
        number.set_national_number(static_cast<std::uint64_t>(segment) * 10000);
        // What the geocoding data says of the prefix; the validity check of
        // GetDescriptionForNumber gives the same rows here at four times the cost.
        std::string region = geocoder.GetDescriptionForValidNumber(number, chinese);
        if (region.empty() || region == kCountryOnly)
            continue;
        Segment s{std::to_string(segment), std::move(region), {}};
        for (Carrier c : qorvane::kCarriers) {
            if (rules.isCarrier(s.id, c)) {
                s.carrier = std::string(qorvane::carrierName(c));
                break;
            }
        }
        segments.push_back(std::move(s));
    }
    return segments;
}

bool check(sqlite3* db, int rc, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE)
        return true;
    std::cerr << "qorvane_datagen: " << what << ": " << sqlite3_errmsg(db) << '\n';
    return false;
}

bool exec(sqlite3* db, const char* sql)
{
    return check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

/// FNV-1a over the bytes given, in order: the data's fingerprint for the stamp.
class Digest {
public:
    void add(std::string_view bytes)
    {
        for (unsigned char c : bytes) {
            m_hash ^= c;
            m_hash *= 0x100000001b3ULL;
        }
        // A separator, so that ("ab", "c") and ("a", "bc") differ.
        m_hash ^= 0xff;
        m_hash *= 0x100000001b3ULL;
    }
    std::string hex() const
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_hash));
        return text;
    }

private:
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

struct Stamp {
    std::int64_t version = 0;
    std::string digest;
};

bool writeDatabase(const std::filesystem::path& path, const std::vector<Segment>& segments,
                   const Stamp& stamp)
{
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (!check(
            db,
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            "open")) {
        sqlite3_close(db);
        return false;
    }
    // A half-written file is never used: it is renamed into place only when complete.
    bool ok = exec(db, "PRAGMA journal_mode=OFF") && exec(db, "PRAGMA synchronous=OFF") &&
              exec(db, "BEGIN") && exec(db, qorvane::kCreateClassificationTable) &&
              exec(db, qorvane::kCreateSearchTaskTable) &&
              exec(db, qorvane::kCreateDirectoryTaskTable) &&
              exec(db, qorvane::kCreateDataVersionTable);
    sqlite3_stmt* insert = nullptr;
    ok = ok &&
         check(db,
               sqlite3_prepare_v2(db, "INSERT INTO 数据版本 VALUES (?, ?)", -1, &insert, nullptr),
               "prepare");
    if (ok) {
        sqlite3_bind_int64(insert, 1, stamp.version);
        sqlite3_bind_text(insert, 2, stamp.digest.data(), static_cast<int>(stamp.digest.size()),
                          SQLITE_STATIC);
        ok = check(db, sqlite3_step(insert), "insert");
    }
    sqlite3_finalize(insert);
    insert = nullptr;
    ok = ok && check(db,
                     sqlite3_prepare_v2(db, "INSERT INTO 手机分类 VALUES (?, ?, ?)", -1, &insert,
                                        nullptr),
                     "prepare");
    for (std::size_t i = 0; ok && i < segments.size(); ++i) {
        const Segment& s = segments[i];
        sqlite3_bind_text(insert, 1, s.id.data(), static_cast<int>(s.id.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, s.region.data(), static_cast<int>(s.region.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, s.carrier.data(), static_cast<int>(s.carrier.size()),
                          SQLITE_STATIC);
        ok = check(db, sqlite3_step(insert), "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && exec(db, qorvane::kCreateClassificationIndex) && exec(db, "COMMIT");
    ok = check(db, sqlite3_close(db), "close") && ok;
    return ok;
}

// ---- The region tree ---------------------------------------------------------------------

/// Province-level names in the order of the national division codes, for the tree's order.
constexpr std::array<std::string_view, 34> kProvinceOrder = {
    "北京", "天津", "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "上海",
    "江苏", "浙江", "安徽", "福建", "江西",   "山东", "河南", "湖北",   "湖南",
    "广东", "广西", "海南", "重庆", "四川",   "贵州", "云南", "西藏",   "陕西",
    "甘肃", "青海", "宁夏", "新疆", "台湾",   "香港", "澳门"};

/// Autonomous regions, which the data names without a "省".
constexpr std::array<std::string_view, 5> kAutonomousRegions = {"内蒙古", "广西", "宁夏", "新疆",
                                                                "西藏"};

/// Endings that people leave off a division's name, longest first.
constexpr std::array<std::string_view, 7> kDivisionSuffixes = {"自治区", "自治州", "地区", "林区",
                                                               "省",     "市",     "盟"};

/// Peoples named in autonomous divisions ("大理白族自治州"), left off with the suffix.
constexpr std::array<std::string_view, 27> kPeoples = {
    "白族",     "傣族",   "景颇族", "傈僳族", "壮族",   "苗族", "彝族",   "哈尼族", "藏族",
    "朝鲜族",   "羌族",   "回族",   "土家族", "布依族", "侗族", "蒙古族", "蒙古",   "哈萨克",
    "柯尔克孜", "维吾尔", "满族",   "瑶族",   "黎族",   "畲族", "土族",   "撒拉族", "仡佬族"};

struct Division {
    std::string province; // e.g. "广东省", "广西", "北京市"
    std::string city;     // e.g. "深圳市"; empty for a municipality
};

Division splitRegion(const std::string& region)
{
    if (const auto pos = region.find("省"); pos != std::string::npos && pos > 0)
        return {region.substr(0, pos + std::string_view("省").size()),
                region.substr(pos + std::string_view("省").size())};
    if (const auto pos = region.find("自治区"); pos != std::string::npos && pos > 0)
        return {region.substr(0, pos + std::string_view("自治区").size()),
                region.substr(pos + std::string_view("自治区").size())};
    for (std::string_view name : kAutonomousRegions) {
        if (region.starts_with(name))
            return {std::string(name), region.substr(name.size())};
    }
    return {region, {}};
}

/// Names for a division from shortest to full: "大理白族自治州" gives "大理", "大理白族自治州".
std::vector<std::string> nameCandidates(const std::string& full)
{
    std::string name = full;
    for (std::string_view suffix : kDivisionSuffixes) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            name.resize(name.size() - suffix.size());
            break;
        }
    }
    std::vector<std::string> candidates;
    const std::string withoutSuffix = name;
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (std::string_view people : kPeoples) {
            if (name.size() > people.size() && name.ends_with(people)) {
                name.resize(name.size() - people.size());
                stripped = true;
            }
        }
    }
    for (const std::string& c : {name, withoutSuffix, full}) {
        // One character ("市") says nothing; names here are at least two.
        if (c.size() >= 6 && std::find(candidates.begin(), candidates.end(), c) == candidates.end())
            candidates.push_back(c);
    }
    if (candidates.empty())
        candidates.push_back(full);
    return candidates;
}

/// The shortest candidate name whose substring matches select exactly the regions `group`.
/// Where even the full name selects more ("鞍山市" is also in "安徽省马鞍山市"), the region's
/// whole text does.
std::string pickName(const std::string& full, const std::set<std::string>& group,
                     const std::set<std::string>& allRegions)
{
    std::vector<std::string> candidates = nameCandidates(full);
    if (group.size() == 1)
        candidates.push_back(*group.begin());
    for (const std::string& candidate : candidates) {
        std::set<std::string> matched;
        for (const std::string& region : allRegions) {
            if (region.find(candidate) != std::string::npos)
                matched.insert(region);
        }
        if (matched == group)
            return candidate;
    }
    return full;
}

std::size_t provinceRank(const std::string& province)
{
    for (std::size_t i = 0; i < kProvinceOrder.size(); ++i) {
        if (province.starts_with(kProvinceOrder[i]))
            return i;
    }
    return kProvinceOrder.size();
}

/// add.dat: one line per province, its name then its cities (most segments first), single
/// spaces, CR LF. Every name is a substring of the 省份 of the segments it stands for, and of no
/// others, so that the picker's LIKE query lists exactly them.
std::string buildRegionTree(const std::vector<Segment>& segments, std::size_t* provinceCount)
{
    std::map<std::string, std::size_t> segmentsPerRegion;
    for (const Segment& s : segments)
        ++segmentsPerRegion[s.region];
    std::set<std::string> allRegions;
    for (const auto& [region, count] : segmentsPerRegion)
        allRegions.insert(region);

    struct Province {
        std::set<std::string> regions;
        std::map<std::string, std::set<std::string>> cities; // full city name -> its regions
    };
    std::map<std::string, Province> provinces;
    for (const std::string& region : allRegions) {
        Division d = splitRegion(region);
        // "天津" and "天津市" are one municipality.
        std::string key = d.city.empty() ? nameCandidates(d.province).front() : d.province;
        Province& p = provinces[key];
        p.regions.insert(region);
        p.cities[d.city.empty() ? key : d.city].insert(region);
    }

    std::vector<std::pair<std::string, const Province*>> ordered;
    for (const auto& [name, p] : provinces)
        ordered.emplace_back(name, &p);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return provinceRank(a.first) < provinceRank(b.first);
    });

    std::string text;
    for (const auto& [fullName, province] : ordered) {
        text += pickName(fullName, province->regions, allRegions);
        std::vector<std::pair<std::size_t, std::string>> cities;
        for (const auto& [city, regions] : province->cities) {
            std::size_t count = 0;
            for (const std::string& region : regions)
                count += segmentsPerRegion[region];
            cities.emplace_back(count, pickName(city, regions, allRegions));
        }
        std::sort(cities.begin(), cities.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        for (const auto& city : cities)
            text += " " + city.second;
        text += "\r\n";
    }
    *provinceCount = ordered.size();
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: qorvane_datagen SYS_INI OUT_DIR VERSION\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path iniPath = argv[1];
    const std::filesystem::path outDir = argv[2];
    Stamp stamp;
    try {
        stamp.version = std::stoll(argv[3]);
    } catch (const std::exception&) {
    }
    if (stamp.version <= 0) {
        std::cerr << "qorvane_datagen: VERSION must be a positive number, not " << argv[3] << '\n';
        return 2;
    }

    const NumberRules rules = qorvane::RulesSettings::read(iniPath).toStartupRules();
    for (Carrier c : qorvane::kCarriers) {
        if (rules.prefixes(c).empty() || rules.prefixes(c).front().empty()) {
            std::cerr << "qorvane_datagen: no " << qorvane::carrierName(c) << " prefixes in "
                      << iniPath << '\n';
            return 1;
        }
    }

    const std::vector<Segment> segments = classifySegments(rules);
    std::size_t provinceCount = 0;
    const std::string tree = buildRegionTree(segments, &provinceCount);
    Digest digest;
    for (const Segment& s : segments) {
        digest.add(s.id);
        digest.add(s.region);
        digest.add(s.carrier);
    }
    digest.add(tree);
    stamp.digest = digest.hex();

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    const auto dbPath = outDir / "data.mdb";
    if (!qorvane::writeThroughTemporary(dbPath, [&](const std::filesystem::path& temp) {
            return writeDatabase(temp, segments, stamp);
        })) {
        std::cerr << "qorvane_datagen: cannot write " << dbPath << '\n';
        return 1;
    }
    if (!qorvane::writeFileAtomically(outDir / "add.dat", tree)) {
        std::cerr << "qorvane_datagen: cannot write " << (outDir / "add.dat") << '\n';
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("qorvane_datagen: %zu segments, %zu provinces in %.1f s\n", segments.size(),
                provinceCount, took.count());
    return 0;
}
