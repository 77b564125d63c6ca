/*
 * Turns a task's form choices into search URLs for the two sites, pages those URLs and escapes
 * them for the wire. buildDirectoryQuery picks the site's builder with its configured host, and
 * directoryPageUrl appends a page number to the stored task URL. wireUrl converts a URL to GB18030
 * and percent-escapes control bytes, blanks, bytes from 0x7F up and the characters '"', '<' and
 * '>'. The texts 省份 and 地级市 stand for nothing picked and send empty values.
 */
#include "directory/DirectoryQuery.h"

#include <ctime>

#include "base/Encoding.h"

namespace qorvane {
namespace {

const std::string kProvincePlaceholder = "省份";
const std::string kCityPlaceholder = "地级市";

/// The mode index as text; nothing picked and the "all" item both send the empty value.
std::string indexValue(int index)
{
    // 0 and negative indices give "", and 3 gives "3".
    return index > 0 ? std::to_string(index) : std::string();
}

/// The five Alibaba regions stand for their provinces.
std::string alibabaProvince(const std::string& province)
{
    struct Region {
        const char* name;
        const char* provinces;
    };
    static const Region kRegions[] = {
        {"江浙沪", "江苏,浙江,上海"},
        {"华东地区", "山东,江苏,安徽,浙江,福建,上海"},
        {"华南地区", "广东,广西,海南"},
        {"华中地区", "湖北,湖南,河南，江西"}, // the full-width comma is what the service expects
        {"华北地区", "北京,天津,河北,山西,内蒙古"},
    };
    // The placeholder gives an empty value, a region name gives its province list, and any other
    // text is sent as it stands.
    if (province == kProvincePlaceholder)
        return {};
    for (const Region& region : kRegions) {
        if (province == region.name)
            return region.provinces;
    }
    return province;
}

std::string alibabaQuery(const DirectoryQueryInput& in, const std::string& host)
{
    const std::string province = alibabaProvince(in.provinceText);
    // The city is dropped whenever no province is picked, even if a city was.
    const std::string city =
        in.provinceText == kProvincePlaceholder || in.cityText == kCityPlaceholder ? std::string()
                                                                                   : in.cityText;
    // memberIndex 1 sends memberlevel=pm with pmType=enterprise, 2 sends only pmType=etc, and any
    // other value sends both empty.
    const std::string memberLevel = in.memberIndex == 1 ? "pm" : "";
    const std::string pmType = in.memberIndex == 1   ? "enterprise"
                               : in.memberIndex == 2 ? "etc"
                                                     : "";
    const std::string sort = in.scopeAll ? "" : "title";
    // The keyword, city and province are inserted as given; nothing is percent-escaped here.
    return "http://" + host + "/search/company_search.htm?show_province=&city=" + city +
           "&biztype=" + indexValue(in.businessModeIndex) +
           "&established_year=" + alibabaYearValue(in.timeIndex, in.year) +
           "&keywords=" + in.keyword +
           "&filt=y&categoryId=0&cat_field=&tradeType=&pageSize=30&seType=&townId=0"
           "&isCreditFlag=false&onlineStatus=all&memberlevel=" +
           memberLevel + "&pmType=" + pmType + "&province=" + province + "&sort_type=" + sort;
}

std::string hc360Query(const DirectoryQueryInput& in, const std::string& host)
{
    std::string z;
    if (in.provinceText != kProvincePlaceholder) {
        // Province 广东 with city 深圳 gives "中国:广东:深圳"; when the city is the placeholder, only
        // "中国:广东" is sent.
        z = "中国:" + in.provinceText;
        if (in.cityText != kCityPlaceholder)
            z += ":" + in.cityText;
    }
    // Publish time: the fifth item reads "5天内" but has always sent 15.
    static const char* const kDays[] = {"0", "1", "3", "7", "15", "20", "30"};
    // An index outside 0–6 sends an empty d.
    const std::string d = in.timeIndex >= 0 && in.timeIndex < 7 ? kDays[in.timeIndex] : "";
    const std::string a = in.memberText == "买卖通会员" ? "1" : "";
    return "http://" + host + "/cgi-bin/iframe_ls.cgi?L=7&m=" + (in.scopeAll ? "1" : "2") +
           "&n=&s=&t=&P=&I=&M=&C=&r=1&F=&G=&H=&L=0&R=&u=&B=&E=&z=" + z +
           "&j=" + indexValue(in.businessModeIndex) + "&v=4&d=" + d + "&h=&a=" + a +
           "&w=" + in.keyword + "&p=&L=0&R=&nselect=5";
}

} // namespace

std::string alibabaYearValue(int timeIndex, int year)
{
    // The years counted back from `year`, joined by %2C (an escaped comma): for year Y, years(1,3)
    // gives "Y−1%2CY−2%2CY−3".
    auto years = [year](int from, int to) {
        std::string text;
        for (int back = from; back <= to; ++back) {
            if (!text.empty())
                text += "%2C";
            text += std::to_string(year - back);
        }
        return text;
    };
    switch (timeIndex) {
    case 1: // 超过5年
        return "-" + years(1, 5);
    case 2: // 超过3年: four years, as the service has always been asked
        return "-" + years(1, 4);
    case 3: // 超过1年
        return "-" + years(1, 2);
    case 4: // 不满1年
        return years(1, 2);
    default:
        return {};
    }
}

std::string buildDirectoryQuery(const DirectoryQueryInput& input, const DirectoryHosts& hosts)
{
    return input.site == DirectorySite::Alibaba ? alibabaQuery(input, hosts.alibaba())
                                                : hc360Query(input, hosts.hc360());
}

std::string directoryPageUrl(std::string_view taskUrl, DirectorySite site, int page)
{
    std::string url(taskUrl);
    if (site == DirectorySite::Alibaba)
        return url + "&beginPage=" + std::to_string(page);
    // HC360 counts 24 results per page: page 1 sends e=1 and page 3 sends e=49. Alibaba page N
    // sends beginPage=N.
    return url + "&e=" + std::to_string(24 * (page - 1) + 1);
}

std::string wireUrl(std::string_view url)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Conversion comes first, so each GB18030 byte of a character becomes its own %XX; '%', '&'
    // and '=' pass unchanged, so the query separators and any existing escapes survive.
    const std::string bytes = utf8ToGb18030(url);
    std::string wire;
    wire.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || c == '"' || c == '<' || c == '>') {
            wire += '%';
            wire += kHex[b >> 4];
            wire += kHex[b & 0x0F];
        } else {
            wire += c;
        }
    }
    return wire;
}

int currentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX call; the year returned is the local calendar year.
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

} // namespace qorvane
