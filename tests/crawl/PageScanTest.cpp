/*
 * Tests findLinks, which pulls http, https, ftp and file links out of text in any letter case and
 * drops trailing punctuation. The results must match a caseless PCRE2 expression across edge
 * cases.
 */
#include "crawl/PageScan.h"

#include <gtest/gtest.h>

#include "support/Pcre2Pattern.h"

namespace qorvane {
namespace {

using Views = std::vector<std::string_view>;

TEST(PageScan, LinksInAnyCaseWithoutTrailingPunctuation)
{
    std::string page = "<a href=\"HTTP://WWW.SHOP.CN/A?B=1\">x</a> see http://a.cn/x. or "
                       "https://b.cn/y, ftp://f.cn/z file:///c:/w and mailto:q@r.cn";
    // The mailto address is left out, and the final '.' and ',' are dropped from the second and
    // third links.
    EXPECT_EQ(findLinks(page), (Views{"HTTP://WWW.SHOP.CN/A?B=1", "http://a.cn/x", "https://b.cn/y",
                                      "ftp://f.cn/z", "file:///c:/w"}));
}

TEST(PageScan, SameLinksAsTheExpression)
{
    const Pcre2Pattern expression(
        R"((https?|ftp|file)://[-A-Z0-9+&@#/%?=~_|!:,.;]*[-A-Z0-9+&@#/%=~_|])", /*caseless=*/true);
    for (std::string_view page :
         {"", "http://", "http://.", "hhttp://a.cn", "httpS://a.cn/!", "https:/a.cn http://b.cn;;",
          "xfile://y!z file://!", "ftp://a.cn/x:y,z.", "http://a http://b", "HtTp://测试.cn/a",
          "http://a.cn/?q=1&r=2#top\"more", "https://https://x.cn", "fthttp://x.cn/a_b~c|d@e"}) {
        // The vector of views must equal the expression's matches exactly, in count, order and
        // bytes.
        EXPECT_EQ(findLinks(page), expression.findAll(page)) << page;
    }
}

} // namespace
} // namespace qorvane
