/*
 * Tests how decodePage chooses a charset: a byte order mark first, then the Content-Type header,
 * then a meta tag, then the bytes themselves. The result is always UTF-8 text. Also tests
 * charsetOfLabel, which maps charset labels to converter names and returns null for labels it does
 * not accept.
 */
#include "crawl/PageText.h"

#include <gtest/gtest.h>

#include "base/Encoding.h"

namespace qorvane {
namespace {

// Mixes Chinese characters, fullwidth digits and punctuation, so its bytes differ between UTF-8
// and GB18030.
const std::string kText = "联系电话：１３９ 1234 5678，手机 138-1234-5678";

TEST(PageText, CharsetFromTheHeaderThenTheMetaThenTheBytes)
{
    // The same text in GB18030 bytes, used for every case named gbk or gb2312.
    const std::string gbk = utf8ToGb18030(kText);
    const std::string big5 = "\xC1\x70\xB5\xB8 13912345678"; // 聯絡
    // Each case gives the raw body, the Content-Type header (empty when there is none), and the
    // UTF-8 text that decodePage must return.
    struct Case {
        const char* what;
        std::string body;
        std::string contentType;
        std::string text;
    } cases[] = {
        {"utf-8 declaring nothing", kText, "text/html", kText},
        {"gbk named by the header", gbk, "text/html; charset=GBK", kText},
        {"gb2312 is read as GB18030", gbk, "text/html;charset=gb2312", kText},
        {"the header wins over the meta", "<meta charset=utf-8>" + gbk, "text/html; charset=gbk",
         "<meta charset=utf-8>" + kText},
        {"gbk named by a meta", "<meta charset=\"gbk\">" + gbk, "text/html",
         "<meta charset=\"gbk\">" + kText},
        {"gbk named by http-equiv",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + gbk, "",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + kText},
        {"an unknown label is no label", "<meta charset=klingon>" + gbk, "text/html; charset=x",
         "<meta charset=klingon>" + kText},
        {"gbk declaring nothing", gbk, "", kText},
        {"big5 named by the header", big5, "text/html; charset=big5", "聯絡 13912345678"},
        {"a meta's utf-16 is utf-8", "<meta charset=utf-16>" + kText, "",
         "<meta charset=utf-16>" + kText},
        {"utf-8 with a byte order mark", "\xEF\xBB\xBF" + kText, "text/html; charset=gbk", kText},
        {"utf-16 with a byte order mark", fromUtf8(kText, TextEncoding::Utf16Le),
         "text/html; charset=gbk", kText},
        {"invalid bytes of declared utf-8",
         "a\xFF"
         "b",
         "text/html; charset=utf-8",
         "a\uFFFD"
         "b"},
        {"windows-1252 named by the header", "caf\xE9", "text/html; charset=iso-8859-1",
         "caf\u00E9"},
    };
    // The meta cases keep their tag in the expected text: decodePage converts the bytes and
    // removes only a byte order mark.
    for (const Case& c : cases)
        EXPECT_EQ(decodePage(c.body, c.contentType), c.text) << c.what;
}

// Labels are trimmed and compared without regard to case. Several labels map to a wider charset:
// gbk, gb2312 and x-gbk to GB18030, and iso-8859-1 and us-ascii to WINDOWS-1252.
TEST(PageText, LabelsAsBrowsersReadThem)
{
    struct Case {
        const char* label;
        const char* charset;
    } cases[] = {
        {"utf-8", "UTF-8"},
        {" UTF8 ", "UTF-8"},
        {"GBK", "GB18030"},
        {"gb2312", "GB18030"},
        {"x-gbk", "GB18030"},
        {"gb18030", "GB18030"},
        {"Big5", "BIG5-HKSCS"},
        {"shift_jis", "CP932"},
        {"euc-kr", "CP949"},
        {"iso-8859-1", "WINDOWS-1252"},
        {"us-ascii", "WINDOWS-1252"},
        {"cp1251", "WINDOWS-1251"},
        {"windows-1250", "WINDOWS-1250"},
        {"iso-8859-2", "ISO-8859-2"},
        {"iso-8859-12", nullptr},
        {"windows-1259", nullptr},
        {"", nullptr},
        {"utf-7", nullptr},
    };
    for (const Case& c : cases) {
        const char* found = charsetOfLabel(c.label);
        // A null result or null expectation becomes "none", so that missing and present names
        // compare as strings.
        EXPECT_EQ(found ? std::string(found) : "none", c.charset ? c.charset : "none") << c.label;
    }
}

} // namespace
} // namespace qorvane
