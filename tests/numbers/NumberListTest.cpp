/*
 * Tests NumberList, which keeps texts byte for byte in their order and, in sorted mode, places
 * additions by byte order. Lookups, removals, moves between lists, duplicate handling, shuffling
 * and line splitting are each checked against known results. The last test runs random operations
 * on a list and a vector of strings and requires that both agree.
 */
#include "numbers/NumberList.h"

#include <algorithm>
#include <map>
#include <random>

#include <gtest/gtest.h>

namespace qorvane {
namespace {

using Texts = std::vector<std::string>;

TEST(NumberListTest, HoldsEveryKindOfTextAsGiven)
{
    // Digit runs of every length the handle holds, leading zeros, longer runs, empty and
    // non-digit texts, UTF-8 and a line feed all come back byte for byte.
    const Texts texts = {"13812345678",
                         "0",
                         "007",
                         "",
                         "12345678901234567",
                         "123456789012345678",
                         "abc",
                         "\nabc",
                         "手机13812345678",
                         "99999999999999999"};
    // Each text here is distinct, so find, which returns the index of the first equal text, must
    // give i.
    NumberList list(texts);
    EXPECT_EQ(list.texts(), texts);
    ASSERT_EQ(list.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(list.text(i), texts[i]);
        EXPECT_EQ(list.textSize(i), texts[i].size());
        EXPECT_EQ(list.find(texts[i]), i) << texts[i];
    }
    // Only whole equal texts match: "007" is listed, yet neither "7" nor "0007" is found.
    EXPECT_EQ(list.find("7"), NumberList::npos);
    EXPECT_EQ(list.find("0007"), NumberList::npos);
}

TEST(NumberListTest, SortedModeOrdersTextsByteForByte)
{
    // Byte order, not numeric: "01" sorts before "1", "12345678901234567890" before "13" because
    // '2' < '3', and "13a" after "130" because 'a' is above '0'. Both copies of "130" stay.
    NumberList list{"2", "130", "13", "13a", "", "abc", "1", "01", "130", "12345678901234567890"};
    list.setSortedMode(true);
    EXPECT_EQ(list.texts(), (Texts{"", "01", "1", "12345678901234567890", "13", "130", "130", "13a",
                                   "2", "abc"}));

    // Additions go to their place, one by one and in bulk.
    list.add("131");
    list.add("");
    // In sorted mode the bulk addition is merged in place; duplicates such as a second "" and "13"
    // are kept.
    list.addAll(NumberList{"3", "0", "13", "ab"});
    EXPECT_EQ(list.texts(), (Texts{"", "", "0", "01", "1", "12345678901234567890", "13", "13",
                                   "130", "130", "131", "13a", "2", "3", "ab", "abc"}));
    // Eight texts sort before the first "130", so find returns 8, the first of its two copies.
    EXPECT_EQ(list.find("130"), 8u);
    EXPECT_EQ(list.find("ab"), 14u);
    EXPECT_EQ(list.find("14"), NumberList::npos);

    // Off again: later additions are appended.
    list.setSortedMode(false);
    // With sorted mode off, "0" goes to the end rather than to its sorted place.
    list.add("0");
    EXPECT_EQ(list.text(list.size() - 1), "0");
}

TEST(NumberListTest, SortsTheExampleOfThirteenTwoAndOneHundredThirty)
{
    NumberList list{"13", "2", "130"};
    list.setSortedMode(true);
    // "13" < "130" < "2" when compared byte by byte, though 2 is the smallest value.
    EXPECT_EQ(list.texts(), (Texts{"13", "130", "2"}));
}

TEST(NumberListTest, RemovesInOnePassKeepingOrder)
{
    NumberList list{"a", "1", "b", "2", "c", "3", "d"};
    const std::size_t indices[] = {0, 3, 6};
    // Indices 0, 3 and 6 remove "a", "2" and "d"; the rest keep their order.
    list.removeAt(indices);
    EXPECT_EQ(list.texts(), (Texts{"1", "b", "c", "3"}));

    EXPECT_EQ(list.removeIf([](std::string_view t) { return t == "b" || t == "3"; }), 2u);
    EXPECT_EQ(list.texts(), (Texts{"1", "c"}));

    NumberList other{"x", "11", "y", "22"};
    // takeIf moves the matching texts into a new list and leaves the others, both in their old
    // order.
    NumberList taken = other.takeIf([](std::string_view t) { return t.size() == 1; });
    EXPECT_EQ(taken.texts(), (Texts{"x", "y"}));
    EXPECT_EQ(other.texts(), (Texts{"11", "22"}));

    // The second argument is a count: removeRange(0, 1) removes one text, as copyRange(1, 2) below
    // copies two.
    other.removeRange(0, 1);
    EXPECT_EQ(other.texts(), (Texts{"22"}));
    other.removeAt(std::size_t(0));
    EXPECT_TRUE(other.empty());
}

TEST(NumberListTest, DuplicatesFilterAndRanks)
{
    NumberList list{"A", "B", "A", "C", "B"};
    // Each rank counts the equal texts before that position, so the second "A" gets 1;
    // removeDuplicates keeps first occurrences and returns how many it removed.
    EXPECT_EQ(list.occurrenceRanks(), (std::vector<std::uint32_t>{0, 0, 1, 0, 1}));
    EXPECT_EQ(list.removeDuplicates(), 2u);
    EXPECT_EQ(list.texts(), (Texts{"A", "B", "C"}));

    NumberList numbers{"13800000001", "13800000002", "13800000001", "x", "x", "13800000001"};
    EXPECT_EQ(numbers.occurrenceRanks(), (std::vector<std::uint32_t>{0, 0, 1, 0, 1, 2}));
    // One copy per key: the key listed twice takes two of the three copies, the first ones.
    EXPECT_EQ(numbers.removeOneCopyEach(NumberList{"13800000001", "x", "13800000001", "zz"}), 3u);
    // Traced: the two "13800000001" keys remove positions 0 and 2, "x" removes position 3, "zz"
    // finds nothing; positions 1, 4 and 5 remain.
    EXPECT_EQ(numbers.texts(), (Texts{"13800000002", "x", "13800000001"}));
}

TEST(NumberListTest, ShuffleIsAPermutationAndLeavesSortedMode)
{
    NumberList list;
    // Only 700 distinct values among 1000 additions, so the shuffle must carry duplicates too.
    for (int i = 0; i < 1000; ++i)
        list.add(std::to_string(13800000000LL + i % 700));
    list.add("not a number");
    NumberList before = list;
    list.setSortedMode(true);
    // The shuffle turns sorted mode off; sorting both copies afterwards and comparing shows
    // nothing was lost or added.
    list.shuffle(42);
    EXPECT_FALSE(list.isSortedMode());
    EXPECT_NE(list, before);
    Texts a = list.texts();
    Texts b = before.texts();
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    NumberList again = before;
    // Another seed from the same start gives another order than seed 42.
    again.shuffle(43);
    EXPECT_NE(again, list);
}

TEST(NumberListTest, MovesBetweenListsCarryTheirTexts)
{
    NumberList from{"13800000001", "甲", "13800000002", "乙"};
    NumberList to{"b"};
    to.setSortedMode(true);
    // The three taken texts are placed by byte order in the sorted list: digits before "b", and
    // "乙" before "甲" because its first UTF-8 byte is lower.
    to.addAll(from.takeIf([](std::string_view t) { return t != "13800000002"; }));
    EXPECT_EQ(to.texts(), (Texts{"13800000001", "b", "乙", "甲"}));
    EXPECT_EQ(from.texts(), (Texts{"13800000002"}));

    const std::size_t picks[] = {3, 0};
    // copyAt follows the order of the given indices and leaves the list unchanged.
    EXPECT_EQ(to.copyAt(picks).texts(), (Texts{"甲", "13800000001"}));
    EXPECT_EQ(to.copyRange(1, 2).texts(), (Texts{"b", "乙"}));
}

TEST(NumberListTest, AppendsLinesWithEveryLineEnd)
{
    struct Case {
        const char* text;
        bool final;
        std::size_t keep;
        Texts items;
        std::size_t consumed;
    };
    const std::size_t all = NumberList::npos;
    // Fields: whether the piece ends the input, the most bytes kept from the end of each line, the
    // expected texts, and the bytes consumed. Traced: "abc无号码行x" with 11 keeps x (1), four
    // characters (8) and "bc" (2); a piece that is not final leaves its unterminated "4444", so 10
    // bytes are consumed.
    const Case cases[] = {
        {"1\n22\r\n333\r4444", true, all, {"1", "22", "333", "4444"}, 14},
        {"1\n22\r\n333\r4444", false, all, {"1", "22", "333"}, 10},
        {"1\n\n2\n", true, all, {"1", "", "2"}, 5},
        // A CR at the end of a piece may be the first half of a CR LF.
        {"1\r", false, all, {}, 0},
        {"1\r", true, all, {"1"}, 2},
        {"", true, all, {}, 0},
        {"tel: 13812345678\nabc\n", true, 11, {"13812345678", "abc"}, 21},
        // Bytes are counted as GB18030 (two for each of these characters), and a character
        // that does not fit whole is left out.
        {"号码13812345678x\n", true, 12, {"13812345678x"}, 19},
        {"号码1381234567\n", true, 11, {"1381234567"}, 17},
        {"无号码行\n", true, 11, {"无号码行"}, 13},
        {"abc无号码行x\n", true, 11, {"bc无号码行x"}, 17},
        {"无号码行号码行x\n", true, 11, {"码行号码行x"}, 23},
        {"ab中中中中中x\n", true, 10, {"中中中中x"}, 19},
    };
    for (const auto& c : cases) {
        NumberList list;
        // appendLines returns the bytes it consumed; bytes after that are left for the next piece.
        EXPECT_EQ(list.appendLines(c.text, c.final, c.keep), c.consumed) << c.text;
        EXPECT_EQ(list.texts(), c.items) << c.text;
    }

    NumberList sorted{"5"};
    sorted.setSortedMode(true);
    // In sorted mode, lines read from text also go to their sorted places.
    sorted.appendLines("9\n1\n", true);
    EXPECT_EQ(sorted.texts(), (Texts{"1", "5", "9"}));
}

TEST(NumberListTest, KeepsTextsWhenTheArenaIsCompacted)
{
    NumberList list;
    Texts model;
    for (int i = 0; i < 20000; ++i) {
        // Only texts whose i is a multiple of 3 lack "-x", so 6667 of 20000 survive the removal.
        model.push_back("号码" + std::to_string(i) + (i % 3 == 0 ? "" : "-x"));
        list.add(model.back());
    }
    auto pred = [](std::string_view t) { return t.ends_with("-x"); };
    list.removeIf(pred);
    std::erase_if(model, pred);
    list.add("tail");
    model.push_back("tail");
    EXPECT_EQ(list.texts(), model);
    // Below 24 bytes for each of the 20000 texts once added: the space of the removed texts is not
    // kept.
    EXPECT_LT(list.memoryUsage(), 20000u * 24);
}

// Random operations on the list and on a plain vector of strings must agree.
TEST(NumberListTest, AgreesWithAPlainVectorUnderRandomOperations)
{
    // A fixed seed makes any failing sequence repeat.
    std::mt19937 random(7);
    // Numbers drawn from only 50 values make duplicates common; the last kind ends in three bytes
    // outside ASCII.
    auto randomText = [&] {
        switch (random() % 4) {
        case 0:
            return std::to_string(13000000000ULL + random() % 50);
        case 1:
            return std::to_string(random() % 1000);
        case 2:
            return std::string("t") + std::string(random() % 40, 'x');
        default:
            return std::string(random() % 3, '7') + "\xe5\x8f\xb7";
        }
    };
    NumberList list;
    Texts model;
    bool sorted = false;
    for (int step = 0; step < 4000; ++step) {
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            std::string t = randomText();
            // In sorted mode a new text goes after any equal ones, as upper_bound finds, and
            // insertionPoint must give the same index.
            auto at = sorted ? std::upper_bound(model.begin(), model.end(), t) : model.end();
            ASSERT_EQ(list.insertionPoint(t), static_cast<std::size_t>(at - model.begin()));
            list.add(t);
            model.insert(at, t);
            break;
        }
        case 3: {
            Texts batch;
            for (int k = 0; k < 50; ++k)
                batch.push_back(randomText());
            list.addAll(NumberList(batch));
            model.insert(model.end(), batch.begin(), batch.end());
            if (sorted)
                std::stable_sort(model.begin(), model.end());
            break;
        }
        case 4: {
            char c = static_cast<char>('0' + random() % 10);
            // Empty texts are never removed by this predicate.
            auto pred = [c](std::string_view t) { return !t.empty() && t.back() == c; };
            list.removeIf(pred);
            std::erase_if(model, pred);
            break;
        }
        case 5:
            if (!model.empty()) {
                std::size_t i = random() % model.size();
                list.removeAt(i);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
            }
            break;
        case 6:
            sorted = random() % 2 == 0;
            list.setSortedMode(sorted);
            if (sorted)
                std::stable_sort(model.begin(), model.end());
            break;
        default: {
            std::string t = randomText();
            auto it = std::find(model.begin(), model.end(), t);
            std::size_t expected =
                it == model.end() ? NumberList::npos : static_cast<std::size_t>(it - model.begin());
            ASSERT_EQ(list.find(t), expected) << t;
        }
        }
        // The full comparison is costly, so it runs every 500 steps or while the list is small.
        if (step % 500 == 0 || model.size() < 5) {
            ASSERT_EQ(list.texts(), model) << "step " << step;
        }
    }
    ASSERT_EQ(list.texts(), model);
}

} // namespace
} // namespace qorvane
