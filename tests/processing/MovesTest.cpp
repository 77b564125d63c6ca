/*
 * Tests the moves between two NumberLists. moveMatching takes each item that meets a predicate out
 * of the source and adds it to the destination, moveAll takes every item, and emptySourceMessage
 * gives the warning for each MoveDirection. Moved items keep their source order when appended, a
 * destination in sorted mode places each one by text order, and the return value counts items
 * moved, duplicates included.
 */
#include "processing/Moves.h"

#include <gtest/gtest.h>

#include "support/FakePrompts.h"

namespace qorvane {
namespace {

using Texts = std::vector<std::string>;

TEST(Moves, MatchingItemsMoveInOrderAndDuplicatesEachMove)
{
    NumberList original{"13800000001", "13900000002", "13800000001", "15000000003"};
    NumberList target{"18600000000"};
    const auto starts138 = [](std::string_view t) { return t.starts_with("138"); };
    // Both copies of 13800000001 match, so the count is 2 and is not the number of distinct texts.
    EXPECT_EQ(moveMatching(original, target, starts138), 2u);
    EXPECT_EQ(original.texts(), (Texts{"13900000002", "15000000003"}));
    // Moved items go after the item the destination already held, in the order they stood in the
    // source.
    EXPECT_EQ(target.texts(), (Texts{"18600000000", "13800000001", "13800000001"}));

    // A criterion nothing meets changes nothing.
    EXPECT_EQ(moveMatching(original, target, [](std::string_view) { return false; }), 0u);
    EXPECT_EQ(original.size(), 2u);
    EXPECT_EQ(target.size(), 3u);
}

TEST(Moves, IntoASortedListEachItemLandsInPlace)
{
    NumberList original{"2", "13", "9", "130"};
    NumberList target{"12", "14"};
    target.setSortedMode(true);
    moveMatching(original, target, [](std::string_view t) { return t != "9"; });
    // The order compares text, not value: "130" follows "13" and comes before "14", and "2" sorts
    // last.
    EXPECT_EQ(target.texts(), (Texts{"12", "13", "130", "14", "2"}));
    EXPECT_TRUE(target.isSortedMode());
    // Sorted mode belongs to each list, so moving into a sorted list leaves the source's mode as
    // it was.
    EXPECT_FALSE(original.isSortedMode());
    EXPECT_EQ(original.texts(), (Texts{"9"}));
}

TEST(Moves, AllDownThenAllUpGivesTheListBack)
{
    const NumberList start{"13800000003", "13800000001", "13800000003", "abc"};
    NumberList original = start;
    NumberList target;
    test::FakeProgress progress;
    // The count of 4 includes the duplicate and the non-numeric "abc", and the last reported
    // progress position is 0.
    EXPECT_EQ(moveAll(original, target, &progress), 4u);
    EXPECT_TRUE(original.empty());
    EXPECT_EQ(target, start);
    EXPECT_EQ(progress.positions.back(), 0);
    moveAll(target, original);
    EXPECT_EQ(original, start);
    EXPECT_TRUE(target.empty());

    // Appended after what the destination holds, or merged in sorted mode.
    NumberList sorted{"5"};
    sorted.setSortedMode(true);
    moveAll(original, sorted);
    // In sorted mode the appended items merge by text, so "5" falls between the 138 numbers and
    // "abc".
    EXPECT_EQ(sorted.texts(), (Texts{"13800000001", "13800000003", "13800000003", "5", "abc"}));
}

TEST(Moves, EmptySourceMessages)
{
    EXPECT_EQ(emptySourceMessage(MoveDirection::Down),
              "没有原始手机号码！请添加原始手机号码在移动！");
    EXPECT_EQ(emptySourceMessage(MoveDirection::Up),
              "没有目标手机号码！请添加目标手机号码在移动！");
}

} // namespace
} // namespace qorvane
