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

// Text that arrives in pieces decodes as the whole would, wherever the pieces are cut: inside
// a BOM, a UTF-8 character, a GB18030 pair, a UTF-16 code unit or surrogate pair. Plain ASCII
// is handed back untouched.
TEST(Encoding, DecodesPiecesAsTheWhole)
{
    const std::string text = "13800138000\r\n号码 13912345678，广东😀\r\nabc\r\n";
    const std::string asciiHead = std::string(5000, '1') + "\n" + text;
    struct Case {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {text, text},
        {"\xEF\xBB\xBF" + text, text},
        {fromUtf8(text, TextEncoding::Utf16Le), text},
        {fromUtf8(text, TextEncoding::Utf16Be), text},
        {fromUtf8(text, TextEncoding::Utf16Le).substr(2), text},
        {fromUtf8(text, TextEncoding::Utf16Be).substr(2), text},
        {utf8ToGb18030(text), text},
        // ASCII first, then the piece that tells the encoding.
        {utf8ToGb18030(asciiHead), asciiHead},
        {asciiHead, asciiHead},
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {1, 2, 3, 5, 4096, 1 << 20}) {
            TextDecoder decoder;
            std::string decoded;
            std::string scratch;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece) {
                const std::string_view bytes = std::string_view(c.bytes).substr(at, piece);
                decoded += decoder.decode(bytes, at + piece >= c.bytes.size(), scratch);
            }
            EXPECT_EQ(decoded, c.expected) << "pieces of " << piece;
        }
    }

    TextDecoder ascii;
    std::string scratch;
    const std::string_view plain = "13800138000\n";
    EXPECT_EQ(ascii.decode(plain, false, scratch).data(), plain.data());

    // Once a text is UTF-8, a byte that begins no character becomes U+FFFD, as does a character
    // the end cuts short: what comes out is UTF-8 whatever comes in.
    TextDecoder utf8;
    EXPECT_EQ(utf8.decode("号码\n", false, scratch), "号码\n");
    EXPECT_EQ(utf8.decode("\xFF"
                          "1\xE4",
                          false, scratch),
              "\xEF\xBF\xBD"
              "1");
    EXPECT_EQ(utf8.decode("\xB8", true, scratch), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Encoding, TextsAreCountedAsTheirGb18030Bytes)
{
    struct Case {
        const char* text;
        std::size_t length; // in GB18030
        std::size_t cut;
        const char* head;
        const char* tail;
    };
    const Case cases[] = {
        {"13800138000", 11, 3, "138", "000"},
        {"无号码行", 8, 11, "无号码行", "无号码行"},
        {"无号码行", 8, 3, "无", "行"}, // never half a character
        {"a中b", 4, 2, "a", "b"},
        {"À", 4, 3, "", ""},    // outside GBK's two-byte table
        {"😀x", 5, 4, "😀", "x"}, // outside the BMP
        {"\xFF\xFE"
         "12",
         4, 3,
         "\xFF\xFE"
         "1",
         "\xFE"
         "12"}, // stray bytes count one each
        {"", 0, 5, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gb18030Length(c.text), c.length);
        if (isValidUtf8(c.text)) { // as iconv counts them
            EXPECT_EQ(gb18030Length(c.text), utf8ToGb18030(c.text).size());
        }
        EXPECT_EQ(gb18030Head(c.text, c.cut), c.head);
        EXPECT_EQ(gb18030Tail(c.text, c.cut), c.tail);
    }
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
