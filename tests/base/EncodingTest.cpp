#include "base/Encoding.h"

#include <gtest/gtest.h>

namespace qorvane {
namespace {

const std::string kText = "号码13800138000，广东省深圳市";

TEST(Encoding, DetectsAndDecodesEveryInputForm)
{
    struct Case {
        std::string bytes;
        TextEncoding expected;
    };
    const Case cases[] = {
        {kText, TextEncoding::Utf8},
        {"\xEF\xBB\xBF" + kText, TextEncoding::Utf8Bom},
        {fromUtf8(kText, TextEncoding::Utf16Le), TextEncoding::Utf16Le},
        {fromUtf8(kText, TextEncoding::Utf16Be), TextEncoding::Utf16Be},
        {fromUtf8(kText, TextEncoding::Utf16Le).substr(2), TextEncoding::Utf16Le}, // no BOM
        {utf8ToGb18030(kText), TextEncoding::Gb18030},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detectEncoding(c.bytes), c.expected);
        EXPECT_EQ(decodeText(c.bytes), kText);
    }
}

TEST(Encoding, Gb18030RoundTripsAndDamageIsReplaced)
{
    EXPECT_EQ(gb18030ToUtf8(utf8ToGb18030(kText)), kText);
    EXPECT_EQ(utf8ToGb18030("中").size(), 2u);
    // A lone lead byte in the middle becomes U+FFFD, the rest survives.
    EXPECT_EQ(gb18030ToUtf8("13\x81"
                            "800"),
              "13\xEF\xBF\xBD"
              "800");
}

TEST(Encoding, Utf8Validation)
{
    EXPECT_TRUE(isValidUtf8(kText));
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(isValidUtf8("\xE4\xB8"));     // cut short
    EXPECT_FALSE(isValidUtf8(utf8ToGb18030(kText)));
}

} // namespace
TEST(Encoding, InvalidUtf8IsReplacedByteByByte)
{
    EXPECT_EQ(replaceInvalidUtf8("客户 13800138000"), "客户 13800138000");
    // A stray byte, a cut character, an overlong form, a surrogate, a value past U+10FFFF.
    EXPECT_EQ(replaceInvalidUtf8("a\xFF"
                                 "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(replaceInvalidUtf8("\xE5\xAE"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(replaceInvalidUtf8("\xC0\xAF"
                                 "1"),
              "\xEF\xBF\xBD\xEF\xBF\xBD"
              "1");
    EXPECT_EQ(replaceInvalidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(replaceInvalidUtf8("\xF4\x90\x80\x80户"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD户");
    EXPECT_TRUE(isValidUtf8(replaceInvalidUtf8(std::string("\0\x80\xBF\xF8", 4))));
}

} // namespace qorvane
