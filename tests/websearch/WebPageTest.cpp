/*
 * Tests link extraction and page fetching. pageLinks takes a page's text with its address and
 * returns first the absolute addresses a pattern finds in the text, as written, and then the
 * addresses of link tags, resolved against the page or its base. Links off the web, links longer
 * than kMaxLinkLength and links past a byte budget tied to the page's size are left out.
 * fetchWebPage follows redirects, decodes the body by its declared charset and records the address
 * it ended at.
 */
#include "websearch/WebPage.h"

#include <gtest/gtest.h>

#include "crawl/PageFetcher.h"
#include "support/LocalHttpServer.h"

namespace qorvane {
namespace {

using Links = std::vector<std::string>;

TEST(WebPage, RelativeLinksResolvedAgainstThePageOrItsBase)
{
    const std::string at = "http://a.cn/shop/list.html?p=1";
    // One markup string and the links it must give, in order, all resolved against the same page
    // address.
    struct Case {
        std::string markup;
        Links links;
    } cases[] = {
        {R"(<a href="item.html">)", {"http://a.cn/shop/item.html"}},
        {R"(<a href="../about/">)", {"http://a.cn/about/"}},
        {R"(<a href="../../../../x.html">)", {"http://a.cn/x.html"}},
        {R"(<a href="/root.html">)", {"http://a.cn/root.html"}},
        {R"(<a href="?p=2">)", {"http://a.cn/shop/list.html?p=2"}},
        {R"(<a href="item.html?id=3&amp;c=4#reviews">)", {"http://a.cn/shop/item.html?id=3&c=4"}},
        {R"(<a href="//b.cn/x">)", {"http://b.cn/x"}},
        {R"(<a href="https://c.cn">)", {"https://c.cn"}},
        {"<a href=\" \t./sub/\npage.html \">", {"http://a.cn/shop/sub/page.html"}},
        {R"(<a href="\sub\x.html">)", {"http://a.cn/sub/x.html"}},
        {R"(<a href="http:same.html">)", {"http://a.cn/shop/same.html"}},
        {R"(<a href="商品 1.html">)", {"http://a.cn/shop/%E5%95%86%E5%93%81%201.html"}},
        {R"(<a href="http://例子.cn/">)", {"http://xn--fsqu00a.cn/"}},
        {R"(<base href="/other/"><a href="x.html">)", {"http://a.cn/other/x.html"}},
        // The pattern finds the base's address too, as it finds any in the text.
        {R"(<a href="x.html"><base href="http://d.cn/y/">)",
         {"http://d.cn/y/", "http://d.cn/y/x.html"}},
        {R"~(<base href="javascript:void(0)"><a href="x.html">)~", {"http://a.cn/shop/x.html"}},
        {R"(<iframe src="f.html"></iframe><area href=m.html>)",
         {"http://a.cn/shop/f.html", "http://a.cn/shop/m.html"}},
        // Not another page on the web: these are left out.
        {R"~(<a href="#top"><a href=""><a href="mailto:a@b.cn"><a href="JavaScript:go()">)~", {}},
        {R"(<a href="tel:+86-10-1234"><a href="data:text/html,x"><a href="ftp:x">)", {}},
        {R"(<a href="http://[::1"><a href="sms:1">)", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageLinks({c.markup, at}), c.links) << c.markup;
}

TEST(WebPage, AbsoluteAddressesInTheTextStayAsThePatternFindsThem)
{
    // The pattern's links come first, as they stand; a tag that names one of them adds nothing.
    const std::string text = "see HTTP://A.CN/X, <a href=\"HTTP://A.CN/X\">x</a> "
                             "<a href=\"http://b.cn/p?a=1&amp;b=2\">b</a> <a href=\"y.html\">";
    // The b.cn link appears twice: once as the pattern found it, with &amp;, and once from its tag
    // with the entity decoded.
    EXPECT_EQ(pageLinks({text, "http://a.cn/"}),
              (Links{"HTTP://A.CN/X", "http://b.cn/p?a=1&amp;b=2", "http://b.cn/p?a=1&b=2",
                     "http://a.cn/y.html"}));
    // A page whose address is not on the web resolves nothing.
    EXPECT_EQ(pageLinks({"<a href=\"y.html\"> http://c.cn/", ""}), Links{"http://c.cn/"});
}

TEST(WebPage, LinksLongerThanTheCapAreDropped)
{
    const std::string base = "http://a.cn/"; // 12 characters
    // base + fits is exactly kMaxLinkLength long and base + over is one longer; only base +
    // fits.substr(1) from the text and base + fits from the tag are kept, with the text's link
    // first.
    const std::string fits(kMaxLinkLength - base.size(), 'p');
    const std::string over = fits + "p";
    // The megabyte-long tag link is dropped as well.
    const std::string text = "<a href=\"" + fits + "\"> <a href=\"" + over + "\"> " + base + over +
                             " " + base + fits.substr(1) + " <a href=\"" +
                             std::string(1 << 20, 'q') + "\">";
    const Links links = pageLinks({text, base});
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], base + fits.substr(1));
    EXPECT_EQ(links[1], base + fits);
    EXPECT_EQ(links[1].size(), kMaxLinkLength);
}

TEST(WebPage, ShortLinksUnderALongAddressKeepToTheBudget)
{
    // 20,000 links of a few bytes, each 8 kB once resolved: 160 MB without the budget.
    const std::string dir = "http://a.cn/" + std::string(8000, 'd') + "/";
    std::string text;
    // Tags href=0 to href=19999, unquoted, in page order.
    for (int i = 0; i < 20000; ++i)
        text += "<a href=" + std::to_string(i) + ">";
    const Links links = pageLinks({text, dir + "page.html"});
    std::size_t bytes = 0;
    for (const std::string& link : links)
        bytes += link.size();
    // The total of kept bytes stays within kLinkBytesPerPageByte per byte of text plus
    // kLinkBytesBeyondPage.
    EXPECT_LE(bytes, text.size() * kLinkBytesPerPageByte + kLinkBytesBeyondPage);
    // The links up to the budget, in page order.
    ASSERT_GT(links.size(), 100u);
    // The kept links are an unbroken prefix: link i is the i-th tag, resolved.
    for (std::size_t i = 0; i < links.size(); ++i)
        ASSERT_EQ(links[i], dir + std::to_string(i));
}

TEST(WebPage, FetchedPagesAreDecodedAndKnowWhereTheyEnded)
{
    test::LocalHttpServer server;
    server.get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/dir/page.html");
    });
    server.get("/dir/page.html", [](const httplib::Request&, httplib::Response& res) {
        // The body's bytes are declared gbk in the content type; the page text is expected as
        // UTF-8.
        res.set_content("\xCA\xD6\xBB\xFA <a href=\"next.html\">", "text/html; charset=gbk");
    });
    server.start();
    PageFetcher fetcher;
    const WebPage page = fetchWebPage(fetcher, server.url("/moved"), {});
    EXPECT_EQ(page.text, "手机 <a href=\"next.html\">");
    // The page keeps the address after the redirect, so next.html resolves under /dir/.
    EXPECT_EQ(page.url, server.url("/dir/page.html"));
    EXPECT_EQ(pageLinks(page), Links{server.url("/dir/next.html")});
}

} // namespace
} // namespace qorvane
