#include "numbers/NumberPattern.h"

#include <random>

#include <gtest/gtest.h>

namespace qorvane {
namespace {

using Matches = std::vector<std::string_view>;

TEST(NumberPattern, FindsNumbersWhereverTheyStand)
{
    struct Case {
        std::string_view text;
        Matches expected;
    };
    const Case cases[] = {
        {"电话13800138000，手机15912345678。", {"13800138000", "15912345678"}},
        {"138001380001", {"13800138000"}},           // the first 11 of a 12-digit run
        {"0138001380001", {"13800138000"}},          // a run that starts elsewhere
        {"abc18612345678xyz", {"18612345678"}},      // glued to letters
        {"1380013800", {}},                          // ten digits only
        {"14712345678 12345678901", {}},             // 14 and 12 are not recognised
        {"1381381381381381381381", {"13813813813"}}, // the rest is too short
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberPattern::mobile().findAll(c.text), c.expected) << c.text;
}

TEST(NumberPattern, MatchesDoNotOverlap)
{
    // The leftmost match wins and hides the number that starts inside it.
    EXPECT_EQ(NumberPattern::mobile().findAll("1313800138000"), (Matches{"13138001380"}));
    EXPECT_EQ(NumberPattern::mobile().findAll("1381381381313813813813"),
              (Matches{"13813813813", "13813813813"}));
}

TEST(NumberPattern, HandScanAgreesWithPcre2)
{
    // The same language spelled differently goes through PCRE2 itself.
    const NumberPattern pcre(R"(1[358][0-9]{9})");
    std::mt19937 random(42);
    const char alphabet[] = "0113358889a号 ";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        std::size_t length = random() % 60;
        for (std::size_t i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        ASSERT_EQ(NumberPattern::mobile().findAll(text), pcre.findAll(text)) << text;
    }
}

TEST(NumberPattern, GeneralPatterns)
{
    const NumberPattern caseless("ab+c", true);
    EXPECT_EQ(caseless.findAll("xABBCyabc"), (Matches{"ABBC", "abc"}));
    const NumberPattern empty("x*");
    EXPECT_EQ(empty.findAll("ab").size(), 3u); // empty matches do not stall the scan
    EXPECT_THROW(NumberPattern("1[35"), std::invalid_argument);
}

} // namespace
} // namespace qorvane
