/*
 * Checks the link filter in its two modes: for engine walks it drops the engines' own links and
 * applies exclude and include groups; for site crawls it keeps to a domain and follows engine
 * links.
 */
#include "websearch/LinkFilter.h"

#include <gtest/gtest.h>

#include "websearch/EngineHosts.h"
#include "websearch/SearchEngines.h"

namespace qorvane {
namespace {

TEST(LinkFilter, EngineWalksDropEngineLinksExcludedAndNotIncludedOnes)
{
    auto filter = LinkFilter::forEngines(
        EngineList{classicEngines(EngineHosts()), {}}.domainFragments(), "", "");
    EXPECT_FALSE(filter.passes("http://www.baidu.com/link?url=x"));
    EXPECT_FALSE(filter.passes("http://cache.baiducontent.com/c?x=www.baidu.com"));
    EXPECT_FALSE(filter.passes("http://www.google.com.hk/"));
    EXPECT_FALSE(filter.passes("http://cn.bing.com/"));
    EXPECT_TRUE(filter.passes("http://www.BAIDU.COM/")); // the fragments are case-sensitive
    EXPECT_TRUE(filter.passes("http://www.shop.cn/"));

    // Groups are CR LF separated lists: an address passes only with an include entry in it and no
    // exclude entry, and exclusion wins over inclusion.
    auto groups = LinkFilter::forEngines({"engine.test"}, "news\r\n.jpg\r\n", "shop\r\nbbs\r\n");
    EXPECT_TRUE(groups.passes("http://shop.cn/a"));
    EXPECT_TRUE(groups.passes("http://bbs.cn/a"));
    EXPECT_FALSE(groups.passes("http://blog.cn/a"));        // none of the include groups
    EXPECT_FALSE(groups.passes("http://shop.cn/news/1"));   // excluded, though included
    EXPECT_FALSE(groups.passes("http://engine.test/shop")); // an engine's own link
    // An empty fragment matches nothing rather than every address.
    EXPECT_TRUE(LinkFilter::forEngines({"", "x"}, "", "").passes("http://a.cn/"));
}

TEST(LinkFilter, SiteCrawlsKeepToTheDomainAndFollowEngineLinks)
{
    auto site = LinkFilter::forSite(".shop.cn", "", "");
    EXPECT_TRUE(site.passes("http://www.shop.cn/a"));
    EXPECT_FALSE(site.passes("http://www.other.cn/a"));
    // An empty domain keeps any address, engine links included.
    auto anywhere = LinkFilter::forSite("", "", "");
    EXPECT_TRUE(anywhere.passes("http://www.baidu.com/s?wd=x"));
    // Here each group is a single word without CR LF: login excludes and item is required.
    auto groups = LinkFilter::forSite(".shop.cn", "login", "item");
    EXPECT_TRUE(groups.passes("http://www.shop.cn/item/1"));
    EXPECT_FALSE(groups.passes("http://www.shop.cn/login/item"));
    EXPECT_FALSE(groups.passes("http://www.shop.cn/about"));
}

} // namespace
} // namespace qorvane
