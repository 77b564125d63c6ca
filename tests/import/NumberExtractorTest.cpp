#include "import/NumberExtractor.h"

#include <random>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "base/Utf8Check.h"
#include "support/Pcre2Pattern.h"

namespace qorvane {
namespace {

const RecognitionRule kShipped{0x3F8, true}; // 13 to 19, written forms on

struct Collector {
    explicit Collector(const RecognitionRule& rule = RecognitionRule::classic())
        : extractor(rule, [this](std::string_view n) { numbers.emplace_back(n); })
    {
    }
    std::vector<std::string> numbers;
    NumberExtractor extractor;
};

std::vector<std::string> extract(std::string_view text)
{
    Collector c;
    c.extractor.text(text);
    c.extractor.finish();
    return c.numbers;
}

TEST(NumberExtractor, FindsEveryMatchInOrder)
{
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"电话:13800138000,abc15912345678;x18688889999!",
         {"13800138000", "15912345678", "18688889999"}},
        // A 12-digit run that begins with another digit yields the 11 after it.
        {"913800138000", {"13800138000"}},
        // Two valid numbers glued together are both found; no word boundaries.
        {"1380013800015912345678", {"13800138000", "15912345678"}},
        {"a13800138000b13800138000", {"13800138000", "13800138000"}},
        // Too short, a wrong second digit, a gap.
        {"1380013800 12800138000 138001-38000", {}},
        // Matches do not overlap: after one, the scan goes on behind it.
        {"138138138138138138", {"13813813813"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extract(c.text), c.expected) << c.text;
}

TEST(NumberExtractor, CellGivesOnlyItsFirstNumberAndNeverJoinsRunningText)
{
    Collector c;
    c.extractor.text("x1380013");
    c.extractor.cell("13800000001/13800000002", 1);
    c.extractor.cell("", 1);
    c.extractor.cell("8000", 2);
    c.extractor.text("15912345678");
    c.extractor.finish();
    EXPECT_EQ(c.numbers, (std::vector<std::string>{"13800000001", "15912345678"}));
    EXPECT_EQ(c.extractor.count(), 2u);
}

TEST(NumberExtractor, SharedCellsAreScannedOncePerEntryOfTheirTable)
{
    Collector c;
    c.extractor.sharedStrings(2);
    c.extractor.sharedCell("a 13800000001 13800000002", 1, 0);
    c.extractor.sharedCell("a 13800000001 13800000002", 2, 0);
    c.extractor.sharedCell("none", 3, 1);
    // Running text does not join a shared cell either.
    c.extractor.text("1380013");
    c.extractor.sharedCell("8000", 4, 1);
    // The next workbook's table: its entry 0 is another text.
    c.extractor.sharedStrings(1);
    c.extractor.sharedCell("x15912345678", 1, 0);
    // An index past the table is scanned like any cell.
    c.extractor.sharedCell("18612345678", 2, 7);
    EXPECT_EQ(c.numbers, (std::vector<std::string>{"13800000001", "13800000001", "15912345678",
                                                   "18612345678"}));
}

/// Random text made of the bytes that matter: digits (mostly 1, 3, 5, 8), letters, Chinese.
std::string randomText(std::mt19937& random, std::size_t length)
{
    static const std::string_view pieces[] = {"1", "1", "1", "3",  "5",  "8",  "0",   "9",
                                              "2", "x", " ", "号", "\n", "13", "138", "15"};
    std::string text;
    while (text.size() < length)
        text += pieces[random() % std::size(pieces)];
    return text;
}

TEST(NumberExtractor, AgreesWithTheRegularExpressionHoweverTheTextIsCut)
{
    // The same pattern through PCRE2: the general path, not the hand-written scanner.
    const Pcre2Pattern reference("(?:1[358]\\d{9})");
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const std::string text = randomText(random, 1 + random() % 700);
        std::vector<std::string> expected;
        for (auto m : reference.findAll(text))
            expected.emplace_back(m);
        ASSERT_EQ(extract(text), expected) << text;

        // Cut into stretches of 1 to 40 bytes: numbers running over the cuts are still found.
        Collector c;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t n = 1 + random() % 40;
            c.extractor.text(std::string_view(text).substr(at, n));
            at += n;
        }
        c.extractor.finish();
        ASSERT_EQ(c.numbers, expected) << text;
    }
}

TEST(NumberExtractor, WrittenFormsAreFoundHoweverTheTextIsCut)
{
    // Grouped and full-width numbers run over every cut, and one held back at the end of a
    // stretch is decided by what follows: a digit there makes it no number.
    static const std::string_view pieces[] = {"138", "1234", "5678", "-",  " ", "\u3000", "－",
                                              "１",  "３",   "x",    "号", "9", "13"};
    std::mt19937 random(17);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const std::size_t length = random() % 400;
        while (text.size() < length)
            text += pieces[random() % std::size(pieces)];
        std::vector<std::string> expected;
        NumberScanner(kShipped).forEach(text,
                                        [&](std::string_view n) { expected.emplace_back(n); });
        Collector c(kShipped);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t n = 1 + random() % (round % 2 ? 4 : 60);
            c.extractor.text(std::string_view(text).substr(at, n));
            at += n;
        }
        c.extractor.finish();
        ASSERT_EQ(c.numbers, expected) << text;
    }
    // finish() ends the text: a number held back there is handed on, and does not join the next.
    Collector c(kShipped);
    c.extractor.text("tel 138-1234-5678");
    EXPECT_TRUE(c.numbers.empty());
    c.extractor.finish();
    c.extractor.text("9");
    c.extractor.finish();
    EXPECT_EQ(c.numbers, std::vector<std::string>{"13812345678"});
}

TEST(Utf8Check, AgreesWithTheReferenceOnEveryPath)
{
    const std::string samples[] = {"手机号码 13800138000 abc", "é", "\xF0\x9F\x98\x80",
                                   "\xED\x9F\xBF"};
    for (Utf8Path path : {Utf8Path::Scalar, Utf8Path::Ssse3, Utf8Path::Avx2, Utf8Path::Avx512}) {
        limitUtf8Path(path);
        std::mt19937 random(11);
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            // Across several blocks of the widest check, with a tail.
            std::size_t length = random() % 300;
            while (text.size() < length)
                text += samples[random() % std::size(samples)];
            // Damage some of them: a stray byte anywhere, or a text cut inside a character.
            if (round % 2 == 1 && !text.empty())
                text[random() % text.size()] = static_cast<char>(0x80 + random() % 0x80);
            if (round % 3 == 1 && !text.empty())
                text.pop_back();
            ASSERT_EQ(isUtf8(text), isValidUtf8(text)) << round << " on path " << int(path);
        }
        for (std::string_view bad : {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                     "\xF8\x88\x80\x80\x80", "\x80"}) {
            // At every place of a block, so that the look back crosses the lanes.
            for (std::size_t at = 0; at < 70; ++at) {
                EXPECT_FALSE(isUtf8(std::string(at, 'a') + std::string(bad) + std::string(70, 'b')))
                    << at << " on path " << int(path);
            }
        }
    }
    limitUtf8Path(Utf8Path::Avx512);
}

} // namespace
} // namespace qorvane
