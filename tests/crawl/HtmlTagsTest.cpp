/*
 * Tests the tag scanner that pulls links and the first base href from a page, and two charset
 * readers: one for a page's meta tags and one for a Content-Type value. The cases cover any letter
 * case, any quoting or none, character references, comments, raw-text elements such as script,
 * title and textarea, and tags cut short at the end. Crafted megabyte pages check that scanning
 * runs in one pass.
 */
#include "crawl/HtmlTags.h"

#include <gtest/gtest.h>

namespace qorvane {
namespace {

using Strings = std::vector<std::string>;

TEST(HtmlTags, LinksOfAnchorsAreasAndFramesWrittenAnyWay)
{
    struct Case {
        std::string page;
        Strings links;
    } cases[] = {
        {R"(<a href="a.html">x</a><A HREF='b.html'>y</A><a href=c.html>z</a>)",
         {"a.html", "b.html", "c.html"}},
        {"<a\nclass=x\thref = \"d.html\" >d</a><area shape=rect href=../e.html>",
         {"d.html", "../e.html"}},
        {R"(<frameset><frame src="f.html"><iframe SRC='g.html'></iframe></frameset>)",
         {"f.html", "g.html"}},
        // The first of two attributes of a name counts; other tags' attributes do not.
        {R"(<a href="1.html" href="2.html"><img src="p.png"><link href="s.css"><a name=x>)",
         {"1.html"}},
        // Character references decoded as a browser decodes them in an attribute.
        {R"(<a href="p?a=1&amp;b=2&#38;c=3&#x26;d=4&lt">x</a>)", {"p?a=1&b=2&c=3&d=4<"}},
        {R"(<a href="p?a=1&copy=2&ampx=3&amp=4&bogus;">x</a>)",
         {"p?a=1&copy=2&ampx=3&amp=4&bogus;"}},
        {R"(<a href="&#0;&#x110000;&#128;&#;">x</a>)", {"\uFFFD\uFFFD\u20AC&#;"}},
        // A value may hold ">" and "<a"; an unquoted one ends at a blank or ">".
        {R"(<a title="x > <a href='no.html'>" href='yes.html'>)", {"yes.html"}},
        {"<a href=u.html?q=1>u</a>", {"u.html?q=1"}},
        {"<a href=>empty</a><a href>bare</a><a>none</a>", {"", ""}},
        {"<a/href=\"slash.html\"/>", {"slash.html"}},
    };
    // Only href of a, area and base, and src of frame and iframe, yield links. Named references
    // without a semicolon stay as written when "=" or a letter follows them. For example, &#0; and
    // &#x110000; both become U+FFFD, &#128; becomes U+20AC, and "&lt" at the end decodes to "<".
    for (const Case& c : cases)
        EXPECT_EQ(scanPageTags(c.page).links, c.links) << c.page;
}

TEST(HtmlTags, NothingInCommentsScriptsOrCutShortTagsIsALink)
{
    const std::string page =
        "<!-- <a href=\"c1.html\"> --> <!--> <a href=\"1.html\"> <!---> <a href=\"2.html\">"
        "<!-- a -- b --!> <a href=\"3.html\"> <!DOCTYPE html> <?xml x?>"
        "<script>document.write('<a href=\"s.html\">')</script >"
        "<style>a{}</style><a href=\"4.html\"><title><a href=\"t.html\"></TITLE>"
        "<textarea><a href=\"ta.html\"></textarea><a href=\"5.html\"> 1 < 2 <3"
        "</a href=\"end.html\"><a href=\"6.html\"><a href=\"cut.html";
    // "<!-->" and "<!--->" close at once and "--!>" also ends a comment. Script, style, title and
    // textarea hide their contents up to the matching close tag. A lone "<" followed by a blank or
    // a digit is text, an end tag's attributes are dropped, and the last anchor's quote never
    // closes.
    EXPECT_EQ(scanPageTags(page).links,
              (Strings{"1.html", "2.html", "3.html", "4.html", "5.html", "6.html"}));
    EXPECT_EQ(scanPageTags("<script><a href=\"x.html\">").links, Strings{});
    EXPECT_EQ(scanPageTags("<!-- <a href=\"x.html\">").links, Strings{});
    // An unclosed script, comment or tag at the end of the page gives no link.
    EXPECT_EQ(scanPageTags("<a href=\"x.html\"").links, Strings{});
}

TEST(HtmlTags, FirstBaseWithAnHref)
{
    EXPECT_EQ(scanPageTags("<a href=x>").baseHref, std::nullopt);
    // The base without href is skipped and the first base with one wins, with &amp; decoded. The
    // later base is ignored.
    EXPECT_EQ(scanPageTags("<base target=_top><BASE HREF=\"/d/?a&amp;b\"><base href=/e/>").baseHref,
              "/d/?a&b");
}

// Each page repeats its fragment until it reaches n = 1 << 20 bytes. Every fragment opens a quote,
// comment, script or attribute, or packs huge and unterminated references into one tag.
TEST(HtmlTags, HostilePagesAreReadInOnePass)
{
    // Each would cost time in the square of its length to a reader that went back.
    const std::size_t n = 1 << 20;
    std::string openQuotes;
    while (openQuotes.size() < n)
        openQuotes += "<a href='<a href=\"";
    std::string openComments;
    while (openComments.size() < n)
        openComments += "<!-- <a href=x>-";
    std::string openScripts;
    while (openScripts.size() < n)
        openScripts += "<script></scrip</";
    std::string manyAttributes = "<a";
    while (manyAttributes.size() < n)
        manyAttributes += " href=x";
    std::string manyTags;
    while (manyTags.size() < n)
        manyTags += "<a href=&#x1111111111111111111111;&amp;&amp>";
    for (const std::string* page :
         {&openQuotes, &openComments, &openScripts, &manyAttributes, &manyTags}) {
        PageTags tags = scanPageTags(*page);
        EXPECT_LE(tags.links.size(), page->size() / 8);
        EXPECT_TRUE(metaCharset(*page).empty());
    }
    // Closing the long tag yields just its first href, even though the tag holds about 150000 of
    // them.
    EXPECT_EQ(scanPageTags(manyAttributes + ">").links, Strings{"x"});
}

TEST(HtmlTags, MetaCharsetInTheFirstKilobyte)
{
    struct Case {
        std::string page;
        std::string charset;
    } cases[] = {
        {R"(<html><head><meta charset="gbk"><title>x</title>)", "gbk"},
        {"<META CHARSET=utf-8>", "utf-8"},
        {R"(<meta http-equiv="Content-Type" content="text/html; charset=gb2312">)", "gb2312"},
        {R"(<meta content='text/html;charset="big5"' http-equiv=content-type>)", "big5"},
        {R"(<meta http-equiv="refresh" content="0; charset=gbk"><meta charset=x-gbk>)", "x-gbk"},
        {R"(<!-- <meta charset=koi8-r> --><meta name=a content=b>)", ""},
        {std::string(1024, ' ') + "<meta charset=gbk>", ""},
        {std::string(1000, ' ') + "<meta charset=gbk>", "gbk"},
    };
    // Only the first 1024 bytes count: a tag starting at byte 1024 is missed, while one at 1000
    // ends at 1018 and is found. An http-equiv content-type meta counts in either attribute order,
    // and its charset may be quoted inside content. A refresh meta's content is ignored.
    for (const Case& c : cases)
        EXPECT_EQ(metaCharset(c.page), c.charset) << c.page;
}

TEST(HtmlTags, CharsetOfAContentType)
{
    // The parameter name matches in any case, and quotes and blanks around the value are removed.
    // A charset with no "=" gives an empty result.
    EXPECT_EQ(charsetParameter("text/html; charset=GBK"), "GBK");
    EXPECT_EQ(charsetParameter("text/html;Charset=\"utf-8\";x=y"), "utf-8");
    EXPECT_EQ(charsetParameter("text/html; charset = big5 ; q"), "big5");
    EXPECT_EQ(charsetParameter("text/html"), "");
    EXPECT_EQ(charsetParameter("text/html; charset"), "");
}

} // namespace
} // namespace qorvane
