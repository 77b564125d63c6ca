#include "numbers/NumberScanner.h"

#include <random>

#include <gtest/gtest.h>

#include "numbers/NumberRules.h"
#include "support/Pcre2Pattern.h"

namespace qorvane {
namespace {

using Numbers = std::vector<std::string>;

Numbers scan(const RecognitionRule& rule, std::string_view text)
{
    Numbers found;
    NumberScanner(rule).forEach(text, [&](std::string_view n) { found.emplace_back(n); });
    return found;
}

RecognitionRule ruleOf(std::string firstTwo, bool writtenForms)
{
    NumberRules rules;
    rules.firstTwoDigits = std::move(firstTwo);
    rules.writtenForms = writtenForms;
    return RecognitionRule::fromRules(rules);
}

const RecognitionRule kOld = ruleOf("13;15;18", false);
const RecognitionRule kShipped = ruleOf("13;14;15;16;17;18;19", true);

TEST(NumberScanner, FindsWhatEachSettingRecognises)
{
    struct Case {
        std::string_view text;
        Numbers old;     // "13;15;18", no written forms: exactly what was always found
        Numbers shipped; // 13 to 19, written forms on
    };
    const Case cases[] = {
        {"tel 17712345678, 13812345678, 199-1234-5678, 138 1234 5678, +86 15912345678, "
         "１３８１２３４５６７８\n",
         {"13812345678", "15912345678"},
         {"17712345678", "13812345678", "19912345678", "13812345678", "15912345678",
          "13812345678"}},
        // Unseparated digits: anywhere, inside longer runs, glued to letters, without overlap.
        {"913800138000", {"13800138000"}, {"13800138000"}},
        {"abc18612345678xyz", {"18612345678"}, {"18612345678"}},
        {"1313800138000", {"13138001380"}, {"13138001380"}},
        {"1380013800", {}, {}},
        {"14712345678 12345678901", {}, {"14712345678"}},
        // Country prefixes need no rule of their own.
        {"+86-138-1234-5678 (+86)139.1234.5678 0086 150 1234 5678",
         {},
         {"13812345678", "13912345678", "15012345678"}},
        // The wide separators, and full-width digits mixed with ASCII ones.
        {"138\u30001234\u30005678 138－1234－5678 138–1234–5678 13８1２345６78",
         {},
         {"13812345678", "13812345678", "13812345678", "13812345678"}},
        // Landlines, a digit before or after the groups, groups of 3 and 8, mixed separators.
        {"0571-8888-1234 010 6552 1234", {}, {}},
        {"2138-1234-5678 138-1234-56789 ８138-1234-5678", {}, {}},
        {"138 12345678 138-1234 5678 138--1234--5678", {}, {}},
        // The rule allows 1[3-9] only: 12x is no number even in groups.
        {"128-1234-5678", {}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan(kOld, c.text), c.old) << c.text;
        EXPECT_EQ(scan(kShipped, c.text), c.shipped) << c.text;
    }
}

TEST(NumberScanner, RuleComesFromTheOneDigitEntriesOfTheSetting)
{
    struct Case {
        std::string firstTwo;
        std::string pattern;
    };
    const Case cases[] = {
        {"13;15;18", R"(1[358]\d{9})"},
        {"13;14;15;16;17;18;19", R"(1[3-9]\d{9})"},
        {"19;13", R"(1[39]\d{9})"},
        // Entries that are not "1" and one digit give nothing; none at all falls back.
        {"13; 14;1x;145;23", R"(1[3]\d{9})"},
        {"", R"(1[358]\d{9})"},
        {" 13;abc", R"(1[358]\d{9})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ruleOf(c.firstTwo, false).pattern(), c.pattern) << c.firstTwo;
    EXPECT_EQ(ruleOf("", true), (RecognitionRule{RecognitionRule::classic().secondDigits, true}));
}

std::string randomText(std::mt19937& random, std::size_t length)
{
    static const std::string_view pieces[] = {
        "1", "1", "3", "5",  "8",  "4",  "9",  "0",      "138", "1234", "5678",     "-",
        " ", ".", "x", "号", "１", "３", "８", "\u3000", "－",  "–",    "\xEF\xBC", "13",
    };
    std::string text;
    while (text.size() < length)
        text += pieces[random() % std::size(pieces)];
    return text;
}

/// Runs `check` once with each vector pass the processor has (the others fall back).
template <typename Check> void onEveryPath(Check&& check)
{
    using Path = NumberScanner::Path;
    for (Path path : {Path::Scalar, Path::Avx2, Path::Avx512}) {
        NumberScanner::limitPath(path);
        SCOPED_TRACE(static_cast<int>(path));
        check();
    }
    NumberScanner::limitPath(Path::Avx512);
}

TEST(NumberScanner, AgreesWithTheRegularExpressionForEveryRule)
{
    onEveryPath([] {
        std::mt19937 random(5);
        for (int round = 0; round < 2000; ++round) {
            RecognitionRule rule;
            rule.secondDigits = static_cast<std::uint16_t>(1 + random() % 1023);
            rule.writtenForms = round % 2 == 0;
            // Long enough texts for the vector passes as well as the byte-wise tail.
            const std::string text = randomText(random, random() % 400);
            const Pcre2Pattern reference(recognitionRegex(rule));
            ASSERT_EQ(scan(rule, text), matchDigits(reference.findAll(text)))
                << text << " / " << recognitionRegex(rule);
        }
    });
}

TEST(NumberScanner, FindsEachFormAtEveryOffset)
{
    // Long enough for the widest pass and the narrower ones behind it.
    const std::string_view forms[] = {"18912345678", "189-1234-5678", "１８９１２３４５６７８",
                                      "189\u30001234\u30005678", "1８9 1234 5678"};
    onEveryPath([&] {
        for (std::string_view form : forms) {
            for (std::size_t at = 0; at + form.size() <= 300; ++at) {
                std::string text(300, 'a');
                text.replace(at, form.size(), form);
                ASSERT_EQ(scan(kShipped, text), Numbers{"18912345678"}) << form << " at " << at;
            }
        }
    });
}

TEST(NumberScanner, LeavesUndecidedEndsForTheNextStretch)
{
    const NumberScanner scanner(kShipped);
    NumberScanner::Match found[4];
    // A grouped number at the very end may still be followed by a digit.
    std::string text = "abc 138-1234-5678";
    std::size_t from = 0;
    EXPECT_EQ(scanner.find(text, from, false, found, 4), 0u);
    EXPECT_EQ(from, 4u);
    from = 0;
    ASSERT_EQ(scanner.find(text, from, true, found, 4), 1u);
    EXPECT_EQ(found[0].start, 4u);
    // An unseparated one is decided at once.
    text = "abc 13812345678";
    from = 0;
    EXPECT_EQ(scanner.find(text, from, false, found, 4), 1u);
    EXPECT_EQ(from, text.size());
}

} // namespace
} // namespace qorvane
