/*
 * Checks how the built-in engines' request addresses are formed from a host, keywords and a page,
 * and how their hosts are read from sys.ini with the public hosts as the fallback.
 */
#include "websearch/EngineQuery.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace qorvane {
namespace {

TEST(EngineQuery, RequestUrlsOfTheFourEngines)
{
    // Pages map differently per engine: Baidu's pn and Yahoo's b are (page − 1) × 10, so page 3
    // gives pn=20 and page 500 gives b=4990; Soso's pg is page − 1 (12 gives 11); Sogou's page is
    // the page itself.
    struct Case {
        Engine engine;
        int page;
        const char* url;
    };
    // "上海 业主": UTF-8 for Baidu and Yahoo, GBK for the engines whose form sends GBK.
    const Case cases[] = {
        {Engine::Baidu, 1, "http://h/s?wd=%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB&pn=0&usm=4"},
        {Engine::Baidu, 3, "http://h/s?wd=%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB&pn=20&usm=4"},
        {Engine::Yahoo, 1, "http://h/s?p=%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB&v=web&b=0"},
        {Engine::Yahoo, 500, "http://h/s?p=%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB&v=web&b=4990"},
        {Engine::Soso, 1,
         "http://h/q?w=%C9%CF%BA%A3%20%D2%B5%D6%F7&lr=&sc=web&ch=w.p&num=10&gid=&cin=&site=&sf=&sd="
         "&pg=0"},
        {Engine::Soso, 12,
         "http://h/q?w=%C9%CF%BA%A3%20%D2%B5%D6%F7&lr=&sc=web&ch=w.p&num=10&gid=&cin=&site=&sf=&sd="
         "&pg=11"},
        {Engine::Sogou, 1,
         "http://h/web?sogou_submit=%CB%D1%B9%B7%CB%D1%CB%F7&query=%C9%CF%BA%A3%20%D2%B5%D6%F7"
         "&page=1"},
        {Engine::Sogou, 7,
         "http://h/web?sogou_submit=%CB%D1%B9%B7%CB%D1%CB%F7&query=%C9%CF%BA%A3%20%D2%B5%D6%F7"
         "&page=7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineRequestUrl(c.engine, "h", "上海 业主", c.page), c.url);
    // A reserved character in the keywords is percent-encoded (& becomes %26), a host with a port
    // is used as given, and page 2 gives pn=10.
    EXPECT_EQ(engineRequestUrl(Engine::Baidu, "127.0.0.1:8080", "a&b", 2),
              "http://127.0.0.1:8080/s?wd=a%26b&pn=10&usm=4");
}

TEST(EngineHosts, ReadFromSysIniWithThePublicHostsAsFallback)
{
    test::TempDir dir;
    auto ini = dir.write("sys.ini", "[搜索引擎]\r\n百度=127.0.0.1:8080\r\n搜狗=\r\n");
    EngineHosts hosts = EngineHosts::load(ini);
    // A filled sys.ini entry wins; an absent key (Yahoo) or an empty value (Sogou) falls back to
    // the public host.
    EXPECT_EQ(hosts.host(Engine::Baidu), "127.0.0.1:8080");
    EXPECT_EQ(hosts.host(Engine::Yahoo), "www.yahoo.cn");
    EXPECT_EQ(hosts.host(Engine::Sogou), "www.sogou.com");
    // The configured host takes the place of Baidu's fragment, while the other engines keep
    // theirs.
    EXPECT_EQ(hosts.domainFragments(),
              (std::vector<std::string>{"127.0.0.1:8080", "yahoo.cn", "soso.com", "sogou.com",
                                        "google", "bing.com"}));

    // The shipped sys.ini names the public hosts.
    EngineHosts shipped = EngineHosts::load(QORVANE_TEST_DATA "/../../data/sys.ini");
    for (Engine engine : kEngines)
        EXPECT_EQ(shipped.host(engine), EngineHosts::publicHost(engine));
    EXPECT_EQ(EngineHosts().domainFragments(),
              (std::vector<std::string>{"baidu.com", "yahoo.cn", "soso.com", "sogou.com", "google",
                                        "bing.com"}));
}

} // namespace
} // namespace qorvane
