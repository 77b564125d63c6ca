/*
 * Table tests of the criteria that decide which numbers a move takes. They cover DigitCriterion's
 * fixed digits per position, CombinationCriterion's run, count and substring parts, and
 * TypeCriterion's carrier prefixes and numeric ranges. They also cover the NumberText helpers
 * those criteria read with. Each case pairs a criterion and a text with whether the text meets it.
 */
#include <gtest/gtest.h>

#include "processing/CombinationCriterion.h"
#include "processing/DigitCriterion.h"
#include "processing/NumberText.h"
#include "processing/TypeCriterion.h"

namespace qorvane {
namespace {

// Positions are 1-based digit places. Slot 0 holds place 2, since the first digit has no slot. So
// {11, "8"} fills positions[9], the same slot fromPattern fills from the pattern's last character.
DigitCriterion digits(std::initializer_list<std::pair<int, const char*>> set)
{
    DigitCriterion c;
    for (auto [position, text] : set)
        c.positions[static_cast<std::size_t>(position - 2)] = text;
    return c;
}

TEST(DigitCriterion, PositionsTable)
{
    struct Case {
        DigitCriterion criterion;
        const char* number;
        bool meets;
    };
    const Case cases[] = {
        {digits({{11, "8"}}), "13800001118", true},
        {digits({{11, "8"}}), "13800001119", false},
        {digits({{11, "8"}}), "1380000111", false},  // 10 bytes never meet a set 十一位
        {digits({{11, "8"}}), "138000011189", true}, // no test of length
        {digits({{2, "3"}, {3, "9"}}), "13900000000", true},
        {digits({{2, "3"}, {3, "9"}}), "13800000000", false},
        {digits({{2, "3"}}), "1", false},
        {digits({}), "", true}, // all empty: every text meets it
        {digits({}), "abc", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.criterion.matches(c.number), c.meets) << c.number;
}

// A pattern must be 11 characters long and begin with 1 or ?. Every other character is a digit, or
// ? to leave that place free. A wrong length, a first digit of 2 or a letter all give no
// criterion.
TEST(DigitCriterion, FromPattern)
{
    auto c = DigitCriterion::fromPattern("1?????????8");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->positions[9], "8");
    EXPECT_TRUE(c->matches("13912345678"));
    EXPECT_FALSE(c->matches("13912345679"));
    EXPECT_TRUE(DigitCriterion::fromPattern("?3?????????"));
    for (const char* bad : {"", "1?????????", "1??????????8", "2?????????8", "1????a????8"})
        EXPECT_FALSE(DigitCriterion::fromPattern(bad)) << bad;
}

// Every part switched on must hold, and a criterion with no part on meets nothing. A zero count,
// an empty digit or an empty substring is met by any text. A run length above 10 acts as 10, so
// run(15) meets the ten zeros of "10000000000" but not the nine of "1000000000".
TEST(CombinationCriterion, PartsTable)
{
    auto run = [](std::int64_t n) {
        CombinationCriterion c;
        c.runOn = true;
        c.runLength = n;
        return c;
    };
    auto count = [](std::int64_t m, const char* d) {
        CombinationCriterion c;
        c.countOn = true;
        c.count = m;
        c.digit = d;
        return c;
    };
    auto string = [](const char* s) {
        CombinationCriterion c;
        c.stringOn = true;
        c.text = s;
        return c;
    };
    // Substring and count together: "13866612345" has 138 and three 6s, "13966612345" lacks 138,
    // and "13860012345" has one 6.
    CombinationCriterion both = string("138");
    both.countOn = true;
    both.count = 3;
    both.digit = "6";
    struct Case {
        CombinationCriterion criterion;
        const char* number;
        bool meets;
    };
    const Case cases[] = {
        {run(4), "13988881234", true},
        {run(4), "13912345670", false}, // ascending digits are no run
        {run(4), "1398881888", false},
        {run(10), "10000000000", true},
        {run(15), "10000000000", true}, // above 10 acts as 10
        {run(15), "1000000000", false},
        {run(3), "1aaa", false}, // only runs of digits count
        {run(0), "", true},
        {count(3, "6"), "16106123466", true},
        {count(3, "6"), "16106123451", false},
        {count(0, "6"), "13800000000", true},
        {count(2, ""), "13800000000", true},
        {string("888"), "13988881234", true},
        {string("888"), "13988181234", false},
        {string(""), "13988181234", true},
        {both, "13866612345", true},
        {both, "13966612345", false},
        {both, "13860012345", false},
        {CombinationCriterion{}, "13800000000", false}, // no part on: nothing meets it
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.criterion.matches(c.number), c.meets) << c.number;
}

// The carrier criterion looks up the rules' prefix list when it matches, so prefixes set after
// ofCarrier still apply. ofRangeBoxes puts a 1 before each six-digit box, giving 1380000 to
// 1380013. The cases show the range tested on a number's first seven digits, inclusive at both
// ends. Too short a text fails, and a reversed range matches nothing.
TEST(TypeCriterion, CarrierAndRange)
{
    NumberRules rules;
    rules.prefixes(Carrier::Unicom) = {"130", "186"};
    const auto unicom = TypeCriterion::ofCarrier(Carrier::Unicom);
    EXPECT_TRUE(unicom.matches("13012345678", rules));
    EXPECT_TRUE(unicom.matches("18612345678", rules)); // the last entry counts
    EXPECT_FALSE(unicom.matches("13412345678", rules));
    EXPECT_FALSE(TypeCriterion::ofCarrier(Carrier::Mobile).matches("13412345678", rules));
    EXPECT_EQ(unicom.fileKind(), "联通");

    const auto range = TypeCriterion::ofRangeBoxes("380000", "380013");
    EXPECT_EQ(range, TypeCriterion::ofRange(1380000, 1380013));
    EXPECT_EQ(range.fileKind(), "指定_1380000-1380013");
    struct Case {
        const char* number;
        bool meets;
    };
    for (auto [number, meets] :
         {Case{"13800000000", true}, Case{"13800139999", true}, Case{"13800140000", false},
          Case{"13799999999", false}, Case{"138001", false}, Case{"", false}})
        EXPECT_EQ(range.matches(number, rules), meets) << number;
    EXPECT_FALSE(TypeCriterion::ofRange(1380013, 1380000).matches("13800050000", rules));
}

// integerValue skips leading whitespace, reads digits up to the first other byte, gives 0 when
// there are none, and caps overflow at INT64_MAX. leadingBytes keeps at most n bytes.
TEST(NumberText, IntegerValueAndLeadingBytes)
{
    struct Case {
        std::string_view text;
        std::int64_t value;
    };
    for (auto [text, value] :
         {Case{"", 0}, Case{"0", 0}, Case{"1380013", 1380013}, Case{"12a3", 12}, Case{"abc", 0},
          Case{" 42", 42}, Case{"\n138001", 138001}, Case{"99999999999999999999999", INT64_MAX}})
        EXPECT_EQ(integerValue(text), value) << text;

    EXPECT_EQ(leadingBytes("13800138000", 7), "1380013");
    EXPECT_EQ(leadingBytes("138", 7), "138");
    // Counted as GB18030, two bytes a character here; a cut never splits one.
    EXPECT_EQ(leadingBytes("中国", 4), "中国");
    EXPECT_EQ(leadingBytes("中国", 3), "中");
    EXPECT_EQ(leadingBytes("中国", 1), "");
}

} // namespace
} // namespace qorvane
