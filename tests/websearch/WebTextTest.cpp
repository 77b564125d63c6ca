/*
 * Checks the text helpers used for web search: splitting field text into lines, taking a URL's
 * host and site domain, percent-encoding query text, and reading whole numbers.
 */
#include "websearch/WebText.h"

#include <gtest/gtest.h>

namespace qorvane {
namespace {

TEST(WebText, FieldLinesCutAtLineEndsAndSkipEmptyLines)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(fieldLines("上海 业主\r\n北京 电话\r\n"), (Lines{"上海 业主", "北京 电话"}));
    EXPECT_EQ(fieldLines("a\r\n\r\nb"), (Lines{"a", "b"}));
    EXPECT_EQ(fieldLines(" a \r\n"), (Lines{" a "})); // blanks at the ends stay
    // A lone LF or a lone CR ends a line just as CR LF does.
    EXPECT_EQ(fieldLines("a\nb\rc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(fieldLines(""), Lines{});
    EXPECT_EQ(fieldLines("\r\n\r\n"), Lines{});
}

TEST(WebText, HostAndSiteDomain)
{
    struct Case {
        const char* url;
        const char* host;
        const char* domain;
    };
    // With three or more labels, the domain is the last two labels with a leading dot; otherwise
    // it is the host itself.
    const Case cases[] = {
        {"HTTP://A.B.C:81/path/x.html", "a.b.c", ".b.c"},
        // Two labels are a site of their own, not every site under ".com".
        {"http://b.c", "b.c", "b.c"},
        {"http://abc.com/", "abc.com", "abc.com"},
        {"a.b.c/path", "a.b.c", ".b.c"},
        {"http://localhost:8080/", "localhost", "localhost"},
        {"intranet", "intranet", "intranet"},
        // https addresses have their host taken like http ones.
        {"https://www.Example.com:8443/a", "www.example.com", ".example.com"},
        {"HTTPS://shop.example.cn", "shop.example.cn", ".example.cn"},
        {"ftp://x.y/z", "ftp", "ftp"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hostOfUrl(c.url), c.host) << c.url;
        EXPECT_EQ(siteDomain(c.url), c.domain) << c.url;
    }
}

TEST(WebText, PercentEncodeKeepsOnlyUnreservedBytes)
{
    EXPECT_EQ(percentEncode("abc-._~XYZ019"), "abc-._~XYZ019");
    // Each UTF-8 byte becomes its own %XX, in uppercase hex.
    EXPECT_EQ(percentEncode("上海 业主"), "%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB");
    EXPECT_EQ(percentEncode("a&b=c?d#e+f/"), "a%26b%3Dc%3Fd%23e%2Bf%2F");
}

TEST(WebText, WholeNumber)
{
    EXPECT_EQ(wholeNumber("2"), 2);
    EXPECT_EQ(wholeNumber(" 20 "), 20);
    EXPECT_EQ(wholeNumber(""), 0);
    EXPECT_EQ(wholeNumber("abc"), 0);
    // Anything besides digits and surrounding blanks, including a sign, gives 0.
    EXPECT_EQ(wholeNumber("3x"), 0);
    EXPECT_EQ(wholeNumber("-3"), 0);
}

} // namespace
} // namespace qorvane
