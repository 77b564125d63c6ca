#include "numbers/NumberRules.h"

#include <gtest/gtest.h>

#include "numbers/RulesSettings.h"

namespace qorvane {
namespace {

struct MayBeMobileCase {
    const char* firstTwo;
    const char* text;
    bool expected;
};

TEST(NumberRules, MayBeMobileTable)
{
    const MayBeMobileCase cases[] = {
        {"13;15;18", "13800138000", true},
        {"13;15;18", "18912345678", true},
        {"13;15;18", "14712345678", false},  // prefix not listed
        {"13;15;18", "1380013800", false},   // 10 bytes
        {"13;15;18", "138001380000", false}, // 12 bytes
        {"13;15;18", "13abcdefghi", true},   // 11 bytes, listed prefix: non-digits pass
        {"13; 15", "15912345678", false},    // entries are never trimmed
        {"", "13800138000", false},          // an empty text admits nothing
        {"13;;", "13800138000", true},       // empty entries are ignored
        {";;", "13800138000", false},
        {"15;13", "13800138000", true}, // the last entry counts
    };
    for (const auto& c : cases) {
        NumberRules rules;
        rules.firstTwoDigits = c.firstTwo;
        EXPECT_EQ(rules.mayBeMobile(c.text), c.expected)
            << "first two \"" << c.firstTwo << "\", text \"" << c.text << "\"";
    }
}

TEST(NumberRules, MayBeMobileCountsBytesOfChineseText)
{
    NumberRules rules;
    rules.firstTwoDigits = "13";
    // Counted as GB18030: two bytes for each of these characters, four for "À".
    EXPECT_TRUE(rules.mayBeMobile("13号码xyzab"));  // 2 + 4 + 5
    EXPECT_FALSE(rules.mayBeMobile("13号码xyz"));   // 9 (11 in UTF-8)
    EXPECT_TRUE(rules.mayBeMobile("13À12345"));     // 2 + 4 + 5 (9 in UTF-8)
    EXPECT_FALSE(rules.mayBeMobile("号码1234567")); // 11, but not "13" first
}

TEST(NumberRules, CarrierTestTable)
{
    RulesSettings settings{"13", "134;135;139", "130; 131 ", "133;;189"};
    const NumberRules rules = settings.toStartupRules();
    struct Case {
        const char* text;
        Carrier carrier;
        bool expected;
    };
    const Case cases[] = {
        {"13912345678", Carrier::Mobile, true}, // last entry of the list
        {"13412345678", Carrier::Mobile, true},
        {"13012345678", Carrier::Mobile, false},
        {"13112345678", Carrier::Unicom, true}, // trimmed at start-up
        {"189", Carrier::Telecom, true},        // no test of length
        {"189abc", Carrier::Telecom, true},
        {"18", Carrier::Telecom, false},
        {"", Carrier::Telecom, false}, // the empty entry matches nothing
        {"19912345678", Carrier::Telecom, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.isCarrier(c.text, c.carrier), c.expected)
            << c.text << " / " << carrierName(c.carrier);
}

TEST(NumberRules, TypedEntriesAreNotTrimmedUntilTheNextStart)
{
    RulesSettings settings{"13", " 134", "", ""};
    EXPECT_FALSE(settings.toTypedRules().isCarrier("13412345678", Carrier::Mobile));
    EXPECT_TRUE(settings.toStartupRules().isCarrier("13412345678", Carrier::Mobile));
}

TEST(NumberRules, CarrierNames)
{
    for (Carrier c : kCarriers)
        EXPECT_EQ(carrierFromName(carrierName(c)), c);
    EXPECT_EQ(carrierName(Carrier::Mobile), "移动");
    EXPECT_EQ(carrierName(Carrier::Unicom), "联通");
    EXPECT_EQ(carrierName(Carrier::Telecom), "电信");
    EXPECT_FALSE(carrierFromName("铁通"));
}

TEST(NumberRules, SplitKeepsEmptyEntries)
{
    EXPECT_EQ(splitText("a;;b;", ';'), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(splitText("", ';'), (std::vector<std::string>{""}));
}

} // namespace
} // namespace qorvane
