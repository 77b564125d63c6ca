#include "crawl/RobotsRules.h"

#include <gtest/gtest.h>

#include "crawl/PageFetcher.h"
#include "support/LocalHttpServer.h"

namespace qorvane {
namespace {

struct RobotsCase {
    const char* robots;
    const char* path;
    bool allowed;
};

TEST(RobotsRules, TheLongestRuleOfTheGroupsForEveryAgentDecides)
{
    const char* kMixed = "# a comment line\r\n"
                         "User-agent: Googlebot\r\n"
                         "Disallow: /\r\n"
                         "\r\n"
                         "USER-AGENT: *\r\n"
                         "disallow: /private   # and a comment after it\r\n"
                         "Allow: /private/open\r\n"
                         "Disallow: /tmp/\r\n"
                         "Sitemap: http://example.com/map.xml\r\n"
                         "Crawl-delay: 10\r\n";
    const RobotsCase cases[] = {
        {kMixed, "/", true},                  // the Googlebot group is not ours
        {kMixed, "/private", false},          // a prefix match
        {kMixed, "/private.html?x=1", false}, // prefixes are not cut at a slash
        {kMixed, "/private/open/a.html", true},
        {kMixed, "/tmp", true},
        {kMixed, "/tmp/x", false},
        {kMixed, "/PRIVATE", true},    // paths compare with their letter case
        {kMixed, "/robots.txt", true}, // always
        // A tie between Allow and Disallow of the same length: Allow.
        {"User-agent: *\nDisallow: /a\nAllow: /a\n", "/a/b", true},
        // Wildcards and the end anchor.
        {"User-agent: *\nDisallow: /*.php$\n", "/x/index.php", false},
        {"User-agent: *\nDisallow: /*.php$\n", "/x/index.php?id=1", true},
        {"User-agent: *\nDisallow: /*?\n", "/list?page=2", false},
        {"User-agent: *\nDisallow: /*?\n", "/list", true},
        {"User-agent: *\nDisallow: /a*b*c\n", "/a-x-b-y-c-z", false},
        {"User-agent: *\nDisallow: /a*b*c\n", "/a-x-c-y-b", true},
        {"User-agent: *\nDisallow: /a*c$\n", "/abcbc", false},
        {"User-agent: *\nDisallow: /a*c$\n", "/abcbd", true},
        {"User-agent: *\nDisallow: /$\n", "/", false},
        {"User-agent: *\nDisallow: /$\n", "/index.html", true},
        // A longer Allow with a wildcard beats a shorter Disallow.
        {"User-agent: *\nDisallow: /shop\nAllow: /shop/*.html\n", "/shop/1.html", true},
        // An empty Disallow forbids nothing; a pattern without its slash gets one.
        {"User-agent: *\nDisallow:\n", "/anything", true},
        {"User-agent: *\nDisallow: hidden\n", "/hidden/x", false},
        // Several agents name one group; a rule ends it, and the next agent line starts another.
        {"User-agent: a\nUser-agent: *\nDisallow: /one\nUser-agent: b\nDisallow: /two\n", "/one",
         false},
        {"User-agent: a\nUser-agent: *\nDisallow: /one\nUser-agent: b\nDisallow: /two\n", "/two",
         true},
        // Two groups for every agent are one.
        {"User-agent: *\nDisallow: /one\n\nUser-agent: *\nDisallow: /two\n", "/two", false},
        // Rules before any agent line, and lines without a colon, are nobody's.
        {"Disallow: /\nnonsense\nUser-agent: *\nAllow: /x\n", "/", true},
        // A byte-order mark does not hide the first line.
        {"\xEF\xBB\xBFUser-agent: *\nDisallow: /\n", "/a", false},
        // An HTML page served as robots.txt has no rules.
        {"<html><body>Not found</body></html>", "/a", true},
    };
    for (const RobotsCase& c : cases)
        EXPECT_EQ(RobotsRules::parse(c.robots).allows(c.path), c.allowed) << c.path << " under\n"
                                                                          << c.robots;
}

TEST(RobotsRules, AHostileFileIsReadWithinItsBounds)
{
    std::string robots = "User-agent: *\n";
    const std::string rule = "Disallow: /*a*a*a*a*a*a*a*a*a*a*b\n";
    while (robots.size() < 2 * RobotsRules::kMaxBytes)
        robots += rule;
    robots += "Disallow: /late\n"; // beyond the bytes read
    const RobotsRules rules = RobotsRules::parse(robots);
    EXPECT_EQ(rules.size(), RobotsRules::kMaxRules);
    EXPECT_TRUE(rules.allows("/late"));
    EXPECT_TRUE(rules.allows("/" + std::string(8192, 'a'))); // no "b": every rule fails
    EXPECT_FALSE(rules.allows("/" + std::string(8192, 'a') + "b"));

    const std::string longPattern =
        "User-agent: *\nDisallow: /" + std::string(RobotsRules::kMaxPatternBytes, 'x') + "\n";
    EXPECT_EQ(RobotsRules::parse(longPattern).size(), 0u);
}

TEST(SiteRobots, JudgesOnlyTheAddressesOfItsOwnSite)
{
    test::LocalHttpServer site;
    site.page("/robots.txt", "User-agent: *\nDisallow: /private\n");
    site.start();
    test::LocalHttpServer bare;
    bare.start();
    PageFetcher fetcher; // after the servers: its open connections close before they stop
    const SiteRobots robots = SiteRobots::read(site.url("/start.html"), fetcher, {});
    EXPECT_FALSE(robots.allows(site.url("/private/a.html")));
    EXPECT_FALSE(robots.allows("HTTP://127.0.0.1:" + std::to_string(site.port()) + "/private"));
    EXPECT_TRUE(robots.allows(site.url("/public.html")));
    EXPECT_TRUE(robots.allows(site.url("/public.html#/private")));
    // Another port, another name or another scheme is another site.
    EXPECT_TRUE(robots.allows("http://127.0.0.1:1/private"));
    EXPECT_TRUE(robots.allows("http://localhost:" + std::to_string(site.port()) + "/private"));
    EXPECT_TRUE(robots.allows("https://127.0.0.1:" + std::to_string(site.port()) + "/private"));
    EXPECT_TRUE(robots.allows("not an address"));

    // A site without a robots.txt, or one that cannot be reached, allows everything.
    EXPECT_TRUE(SiteRobots::read(bare.url("/"), fetcher, {}).allows(bare.url("/private")));
    EXPECT_TRUE(SiteRobots::read("http://127.0.0.1:1/", fetcher, {}).allows("http://127.0.0.1:1/"));
}

} // namespace
} // namespace qorvane
