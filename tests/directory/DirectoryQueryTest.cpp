/*
 * Pins the exact search urls that buildDirectoryQuery makes for both sites from a
 * DirectoryQueryInput. It also covers paging, year ranges, site detection, the escaped wire form
 * and host loading from sys.ini. The alibaba and hc360 helpers spell out the fixed query string
 * and take only the varying parts, so each case names just its filters. Inputs use year 2012, so
 * the year ranges do not follow the clock.
 */
#include "directory/DirectoryQuery.h"

#include <gtest/gtest.h>

#include "base/IniFile.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

// The arguments are the Alibaba host, the HC360 host and the Alibaba domain; the domain differs
// from the host, so site detection is tested on the domain alone.
const DirectoryHosts kHosts("ali.example", "hc.example", "alibaba.com");

// The arguments fill only the varying values, in a different order from the url's.
std::string alibaba(const std::string& city, const std::string& biz, const std::string& year,
                    const std::string& keyword, const std::string& level, const std::string& pmType,
                    const std::string& province, const std::string& sort)
{
    return "http://ali.example/search/company_search.htm?show_province=&city=" + city +
           "&biztype=" + biz + "&established_year=" + year + "&keywords=" + keyword +
           "&filt=y&categoryId=0&cat_field=&tradeType=&pageSize=30&seType=&townId=0"
           "&isCreditFlag=false&onlineStatus=all&memberlevel=" +
           level + "&pmType=" + pmType + "&province=" + province + "&sort_type=" + sort;
}

// In the cases below z carries the region, d the publish-time value and w the keyword.
std::string hc360(const std::string& m, const std::string& z, const std::string& j,
                  const std::string& d, const std::string& a, const std::string& keyword)
{
    return "http://hc.example/cgi-bin/iframe_ls.cgi?L=7&m=" + m +
           "&n=&s=&t=&P=&I=&M=&C=&r=1&F=&G=&H=&L=0&R=&u=&B=&E=&z=" + z + "&j=" + j + "&v=4&d=" + d +
           "&h=&a=" + a + "&w=" + keyword + "&p=&L=0&R=&nselect=5";
}

DirectoryQueryInput input(DirectorySite site, const std::string& keyword)
{
    DirectoryQueryInput in;
    in.site = site;
    in.keyword = keyword;
    in.year = 2012;
    return in;
}

TEST(DirectoryQuery, AlibabaQueries)
{
    // Every filter at its initial text: all values empty; the keyword goes in as typed.
    auto in = input(DirectorySite::Alibaba, "机械 a&b");
    EXPECT_EQ(buildDirectoryQuery(in, kHosts), alibaba("", "", "", "机械 a&b", "", "", "", ""));

    // 华中地区 sends its provinces with the full-width comma before 江西.
    in.provinceText = "华中地区";
    // With year 2012, timeIndex 1 gives the five years 2011 back to 2007, led by a minus and
    // joined by %2C. memberIndex 1 adds memberlevel=pm with pmType=enterprise, and scopeAll false
    // sorts by title.
    in.businessModeIndex = 4;
    in.memberIndex = 1;
    in.memberText = "诚信通企业会员";
    in.timeIndex = 1;
    in.scopeAll = false;
    EXPECT_EQ(buildDirectoryQuery(in, kHosts),
              alibaba("", "4", "-2011%2C2010%2C2009%2C2008%2C2007", "机械 a&b", "pm", "enterprise",
                      "湖北,湖南,河南，江西", "title"));

    // 华北地区 and its item 北京; 诚信通海外会员 sends pmType=etc only; index 0 sends nothing.
    in = input(DirectorySite::Alibaba, "k");
    in.provinceText = "华北地区";
    in.cityText = "北京";
    // memberIndex 2 leaves memberlevel empty, and timeIndex 4 gives 2011,2010 without the minus.
    in.memberIndex = 2;
    in.businessModeIndex = 0;
    in.timeIndex = 4;
    EXPECT_EQ(buildDirectoryQuery(in, kHosts),
              alibaba("北京", "", "2011%2C2010", "k", "", "etc", "北京,天津,河北,山西,内蒙古", ""));

    // A province with the city left at 地级市 sends only the province; with "省份" the city
    // text is ignored even when an item is still shown.
    in = input(DirectorySite::Alibaba, "k");
    in.provinceText = "浙江";
    EXPECT_EQ(buildDirectoryQuery(in, kHosts), alibaba("", "", "", "k", "", "", "浙江", ""));
    in.provinceText = "省份";
    in.cityText = "杭州";
    EXPECT_EQ(buildDirectoryQuery(in, kHosts), alibaba("", "", "", "k", "", "", "", ""));
}

TEST(DirectoryQuery, AlibabaYearsCountBackFromTheCurrentYear)
{
    struct Case {
        int index;
        int year;
        const char* value;
    };
    // Each value counts back from the year before the given one, so with 2025 index 4 starts at
    // 2024; an index of 0 or below sends nothing.
    const Case cases[] = {
        {1, 2012, "-2011%2C2010%2C2009%2C2008%2C2007"},
        {2, 2012, "-2011%2C2010%2C2009%2C2008"}, // 超过3年 names four years
        {3, 2012, "-2011%2C2010"},
        {4, 2012, "2011%2C2010"},
        {4, 2025, "2024%2C2023"},
        {0, 2012, ""},
        {-1, 2012, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(alibabaYearValue(c.index, c.year), c.value) << c.index << " " << c.year;
    // currentYear reads the clock, so only a lower bound can be checked.
    EXPECT_GE(currentYear(), 2024);
}

TEST(DirectoryQuery, Hc360Queries)
{
    auto in = input(DirectorySite::Hc360, "阀门");
    EXPECT_EQ(buildDirectoryQuery(in, kHosts), hc360("1", "", "", "", "", "阀门"));

    in.provinceText = "安徽省";
    EXPECT_EQ(buildDirectoryQuery(in, kHosts), hc360("1", "中国:安徽省", "", "", "", "阀门"));
    in.cityText = "安庆市";
    in.businessModeIndex = 2;
    in.memberText = "买卖通会员";
    in.scopeAll = false;
    struct Day {
        int index;
        const char* d;
    };
    // The fifth publish-time item reads "5天内" and sends 15.
    for (Day day : {Day{-1, ""}, Day{0, "0"}, Day{1, "1"}, Day{2, "3"}, Day{3, "7"}, Day{4, "15"},
                    Day{5, "20"}, Day{6, "30"}}) {
        in.timeIndex = day.index;
        EXPECT_EQ(buildDirectoryQuery(in, kHosts),
                  hc360("2", "中国:安徽省:安庆市", "2", day.d, "1", "阀门"));
    }
}

TEST(DirectoryQuery, PagingAndSite)
{
    const std::string url = "http://h/x?a=1";
    // Alibaba pages add beginPage with the page number. HC360 pages add e at 24 results per page:
    // page 2 gives 24 + 1 = 25, page 3 gives 49.
    EXPECT_EQ(directoryPageUrl(url, DirectorySite::Alibaba, 2), url + "&beginPage=2");
    EXPECT_EQ(directoryPageUrl(url, DirectorySite::Alibaba, 12), url + "&beginPage=12");
    EXPECT_EQ(directoryPageUrl(url, DirectorySite::Hc360, 2), url + "&e=25");
    EXPECT_EQ(directoryPageUrl(url, DirectorySite::Hc360, 3), url + "&e=49");
    EXPECT_EQ(directoryPageUrl(url, DirectorySite::Hc360, 4), url + "&e=73");

    // Any host under the Alibaba domain counts as Alibaba.
    EXPECT_EQ(kHosts.siteOfUrl("http://s.alibaba.com/search/x"), DirectorySite::Alibaba);
    EXPECT_EQ(kHosts.siteOfUrl("http://hc.example/cgi-bin/x"), DirectorySite::Hc360);
}

TEST(DirectoryQuery, WireFormSendsTheGbkBytes)
{
    // Blanks and the GBK bytes are escaped so the request line holds; "&" stays a separator.
    EXPECT_EQ(wireUrl("http://h/p?w=上海 a&b=%2C"), "http://h/p?w=%C9%CF%BA%A3%20a&b=%2C");
}

TEST(DirectoryHosts, ReadFromSysIniWithThePublicHostsAsFallback)
{
    test::TempDir dir;
    // 慧聪 is present but empty and falls back to the public host, as the absent domain key does.
    auto ini = dir.write("sys.ini", "[企业名录]\r\n阿里巴巴=127.0.0.1:8080\r\n慧聪=\r\n");
    DirectoryHosts hosts = DirectoryHosts::load(ini);
    EXPECT_EQ(hosts.alibaba(), "127.0.0.1:8080");
    EXPECT_EQ(hosts.hc360(), DirectoryHosts::kPublicHc360Host);
    EXPECT_EQ(hosts.alibabaDomain(), DirectoryHosts::kPublicAlibabaDomain);

    // The shipped sys.ini names the public hosts.
    DirectoryHosts shipped = DirectoryHosts::load(QORVANE_TEST_DATA "/../../data/sys.ini");
    EXPECT_EQ(shipped.alibaba(), DirectoryHosts::kPublicAlibabaHost);
    EXPECT_EQ(shipped.hc360(), DirectoryHosts::kPublicHc360Host);
    EXPECT_EQ(shipped.alibabaDomain(), DirectoryHosts::kPublicAlibabaDomain);
    // Read raw as well, so that the file itself names the host rather than the fallback supplying
    // it.
    EXPECT_EQ(IniFile::load(QORVANE_TEST_DATA "/../../data/sys.ini").value("企业名录", "慧聪"),
              DirectoryHosts::kPublicHc360Host);
}

} // namespace
} // namespace qorvane
