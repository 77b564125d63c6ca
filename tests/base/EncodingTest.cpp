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

// UTF-16 without a BOM is told by its code units, also when it is mostly Chinese and has few
// zero bytes; no 8-bit text is taken for it.
TEST(Encoding, Utf16WithoutBomIsToldByItsCodeUnits)
{
    std::string chinese;
    for (int i = 0; chinese.size() < 3000; ++i)
        chinese += "我们的客户遍布全国各地，欢迎“来电”咨询！联系人：张先生。\r\n";
    chinese += "电话：13800138000\r\n";
    for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        const std::string bare = fromUtf8(chinese, encoding).substr(2);
        EXPECT_EQ(detectEncoding(bare), encoding);
        EXPECT_EQ(decodeText(bare), chinese);
    }
    std::string english;
    while (english.size() < 3000)
        english += "we call every customer back within a day, tel 13800138000.\n";
    for (const std::string& bytes :
         {chinese, utf8ToGb18030(chinese), english, std::string(4000, 'a'),
          utf8ToGb18030("号码") + std::string(4000, '\xA1')}) {
        EXPECT_NE(detectEncoding(bytes), TextEncoding::Utf16Le);
        EXPECT_NE(detectEncoding(bytes), TextEncoding::Utf16Be);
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

/// Lines of `text` repeated until there are `count` of them.
std::string repeatLines(std::string_view line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

// Text that arrives in pieces decodes as the whole would, wherever the pieces are cut: inside
// a BOM, a UTF-8 character, a GB18030 pair, a UTF-16 code unit or surrogate pair, a line held
// to be judged. A text that is not UTF-8 throughout is read line by line. Plain ASCII is handed
// back untouched.
TEST(Encoding, DecodesPiecesAsTheWhole)
{
    const std::string text = "13800138000\r\n号码 13912345678，广东😀\r\nabc\r\n";
    const std::string asciiHead = std::string(5000, '1') + "\n" + text;
    const std::string replaced = "\xEF\xBF\xBD";
    const std::string wide = "手机１３８１２３４５６７８，电话139　1234　5678\n";
    const std::string gbkLines = utf8ToGb18030(repeatLines("客户甲 13800138000\n", 4));
    // Lines longer than what is judged: UTF-8 whose stray byte comes after those bytes, GBK
    // without a line end at all.
    const std::string longUtf8 = repeatLines("号", 30000);
    const std::string longGbk = repeatLines("客户，１３８１２３４５６７８；", 8000);
    // A GBK text and a UTF-8 one joined: the UTF-8 lines read as GB18030 until they have made
    // up for the GBK ones (13 of them), as UTF-8 after.
    const std::string gbkThenUtf8 =
        utf8ToGb18030(repeatLines("客户甲\n", 20)) + repeatLines(wide, 20);
    std::string gbkThenUtf8Read = repeatLines("客户甲\n", 20);
    for (int i = 0; i < 20; ++i)
        gbkThenUtf8Read += i < 13 ? gb18030ToUtf8(wide) : wide;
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
        // ASCII first, then the line that tells the encoding.
        {utf8ToGb18030(asciiHead), asciiHead},
        {asciiHead, asciiHead},
        // A stray byte costs its own line only, wherever it stands, with any line ends.
        {wide + "caf\xE9\n" + wide, wide + "caf" + replaced + "\n" + wide},
        {"caf\xE9\n" + wide + wide, "caf" + replaced + "\n" + wide + wide},
        {asciiHead + "caf\xE9\r" + wide, asciiHead + "caf" + replaced + "\r" + wide},
        {"号码\rcaf\xE9\r号码\r", "号码\rcaf" + replaced + "\r号码\r"},
        // A BOM before text that is not UTF-8 is left out; the text is read line by line.
        {"\xEF\xBB\xBF" + utf8ToGb18030("号码\n") + wide, "号码\n" + wide},
        // "一" is D2 BB in GBK, valid UTF-8 too: once the text is known to be GBK, GBK; before
        // that, the UTF-8 it also is (its digits would read the same either way).
        {gbkLines + utf8ToGb18030("一 13800138000\n"),
         gb18030ToUtf8(gbkLines) + "一 13800138000\n"},
        {utf8ToGb18030("一\n客户\n"), "\xD2\xBB\n客户\n"},
        {gbkThenUtf8, gbkThenUtf8Read},
        {longUtf8 + "\xE9" + "号\n" + wide, longUtf8 + replaced + "号\n" + wide},
        {utf8ToGb18030(longGbk), longGbk},
        {utf8ToGb18030(wide + longGbk + "\r" + wide), wide + longGbk + "\r" + wide},
        // A cut character at the very end becomes U+FFFD, in UTF-8 and in GB18030.
        {wide + "号\xE5\xAE", wide + "号" + replaced + replaced},
        {gbkLines + "\xBF", gb18030ToUtf8(gbkLines) + replaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        EXPECT_TRUE(decodeText(c.bytes) == c.expected);
        for (std::size_t piece : {1, 2, 3, 5, 4096, 1 << 20}) {
            TextDecoder decoder;
            std::string decoded;
            std::string scratch;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece) {
                const std::string_view bytes = std::string_view(c.bytes).substr(at, piece);
                decoded += decoder.decode(bytes, at + piece >= c.bytes.size(), scratch);
            }
            EXPECT_TRUE(decoded == c.expected) << "pieces of " << piece;
        }
    }

    TextDecoder ascii;
    std::string scratch;
    const std::string_view plain = "13800138000\n";
    EXPECT_EQ(ascii.decode(plain, false, scratch).data(), plain.data());

    // Bytes beyond ASCII wait for the end of their line, which decides how they are read.
    TextDecoder held;
    EXPECT_EQ(held.decode("号码\n", false, scratch), "号码\n");
    EXPECT_EQ(held.decode("138 \xFF"
                          "1\xE4",
                          false, scratch),
              "138 ");
    EXPECT_EQ(held.decode("\xB8\n", true, scratch), replaced + "1涓\n");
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
