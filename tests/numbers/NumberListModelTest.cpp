/*
 * Checks that NumberListModel reports each change to its list as exactly one modelReset or one
 * rowsInserted. QAbstractItemModelTester in fatal mode aborts on any inconsistent signal, and two
 * spies count both kinds.
 */
#include "numbers/NumberListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace qorvane {
namespace {

TEST(NumberListModelTest, EveryChangeIsOneResetOrOneInsertion)
{
    NumberListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

    model.setList(NumberList{"13800000002", "abc"});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("abc"));

    model.addAll(NumberList{"1", "2", "3"});
    ASSERT_EQ(inserts.count(), 1);
    // The rowsInserted arguments are parent, first and last: three rows appended after two give
    // rows 2 to 4.
    EXPECT_EQ(inserts[0][1].toInt(), 2);
    EXPECT_EQ(inserts[0][2].toInt(), 4);

    // Switching the list to sorted mode through changeAll counts as a reset.
    model.changeAll([](NumberList& l) { l.setSortedMode(true); });
    model.add("13");
    ASSERT_EQ(inserts.count(), 2);
    EXPECT_EQ(inserts[1][1].toInt(), 1); // "1" < "13" < "13800000002"
    // A bulk addition in sorted mode merges and counts as a reset, not an insertion.
    model.addAll(NumberList{"0", "号码"});
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 4); // setList, sorted mode, sorted merge, clear
    EXPECT_TRUE(model.list().isSortedMode());
}

} // namespace
} // namespace qorvane
