/*
 * Drives the segment picker dialog through its named child widgets, as a user would, over a
 * database and region file written into the fixture's folder. `open()` shows the dialog and runs
 * pending events, so the listing made on opening is already in place when a test starts. Tests
 * then choose regions, press radios, type bounds, select rows and click buttons. They judge the
 * result by the rows listed, the count labels, `pickedSegments()`, and the message boxes and file
 * paths that the fixture's fakes recorded or supplied.
 */
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "generation/GenerationFixture.h"
#include "generation/ui/SegmentPickerDialog.h"
#include "support/SegmentFileWriter.h"
#include "support/WaitUntil.h"

namespace qorvane {
namespace {

using namespace test;
using Texts = std::vector<std::string>;

class SegmentPicker : public GenerationFixture {
protected:
    // Builds the dialog on the fixture's context with no parent widget; the returned pointer owns
    // it, so each test's dialog is destroyed when the test ends.
    std::unique_ptr<SegmentPickerDialog> open()
    {
        auto picker = std::make_unique<SegmentPickerDialog>(context, nullptr);
        picker->show();
        // Without this pass the queued work done on showing, such as listing the first region,
        // would not have run before the checks.
        QApplication::processEvents();
        return picker;
    }

    // Rows of the segment list as plain texts, in the order the view shows them.
    static Texts listed(QWidget* picker) { return shown(child<QListView>(picker, "列表框1")); }
    static QString label(QWidget* picker, const char* name)
    {
        return child<QLabel>(picker, name)->text();
    }
};

TEST_F(SegmentPicker, HasTheDesignedControls)
{
    writeDatabase();
    auto picker = open();
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择插入号段"));
    EXPECT_EQ(picker->size(), QSize(628, 489));
    struct Control {
        const char* name;
        QRect geometry;
        const char* caption; // nullptr: no caption to check
    };
    // Geometry is relative to the parent, so the radios, edits and first two labels are placed
    // inside 分组框1: 单选框1 at (8,16) sits at (192,24) in the dialog.
    const Control controls[] = {
        {"树型框1", {8, 8, 168, 440}, nullptr},
        {"分组框1", {184, 8, 432, 64}, "选择号码范围"},
        {"单选框1", {8, 16, 96, 16}, "全部号码范围"},
        {"单选框2", {136, 16, 72, 16}, "移动号码"},
        {"单选框3", {240, 16, 72, 16}, "联通号码"},
        {"单选框4", {336, 16, 72, 16}, "电信号码"},
        {"单选框5", {8, 40, 88, 16}, "自定义号码"},
        {"编辑框1", {96, 40, 72, 16}, nullptr},
        {"标签1", {176, 40, 48, 16}, "0000 - "},
        {"编辑框2", {224, 40, 72, 16}, nullptr},
        {"标签2", {304, 40, 120, 16}, "9999（输入7位号码）"},
        {"列表框1", {184, 80, 432, 264}, nullptr},
        {"进度条1", {184, 352, 432, 24}, nullptr},
        {"标签3", {184, 384, 32, 16}, "总计："},
        {"标签5", {224, 384, 264, 16}, "6个号码段，60000个号码"}, // 广东, listed at opening
        {"标签4", {184, 408, 32, 16}, "选中："},
        {"标签6", {224, 408, 264, 16}, "0个号码段，0个号码"},
        {"按钮1", {416, 424, 64, 24}, "插入"},
        {"按钮2", {512, 424, 64, 24}, "取消"},
        {"按钮3", {184, 424, 112, 24}, "导入号段数据…"},
    };
    // SCOPED_TRACE tags any failure with the control's name; the ASSERT ends the test before a
    // missing widget is dereferenced.
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* w = child(picker.get(), c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geometry);
        if (!c.caption)
            continue;
        EXPECT_EQ(captionOf(w), QString::fromUtf8(c.caption));
    }
    // Sharing the group box as parent is what makes Qt's auto-exclusive radios exclude one
    // another.
    for (const char* radio : {"单选框1", "单选框2", "单选框3", "单选框4", "单选框5"})
        EXPECT_EQ(child(picker.get(), radio)->parent(), child(picker.get(), "分组框1"));
    EXPECT_TRUE(child<QRadioButton>(picker.get(), "单选框1")->isChecked());
    EXPECT_EQ(child<QListView>(picker.get(), "列表框1")->selectionMode(),
              QAbstractItemView::ExtendedSelection);

    // The tree: provinces in file order with their cities; the first chosen and listed.
    auto* tree = child<QTreeWidget>(picker.get(), "树型框1");
    // Provinces are top-level items in file order and cities their children: 广东 has two cities, 深圳
    // second, and the other province has none.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("广东"));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("深圳"));
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 0);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    // Six rows agree with 标签5 above: each segment counts 10,000 numbers, so 6 × 10,000 = 60,000.
    EXPECT_EQ(listed(picker.get()).size(), 6u);
    EXPECT_TRUE(fakes.messages.shown.empty());
}

TEST_F(SegmentPicker, ListsTheRegionItOpensOn)
{
    writeDatabase();
    // Rewrites the region file in GB18030, one province per CRLF line followed by its cities, with
    // 北京 first so the dialog opens on it.
    dir.write("add.dat", utf8ToGb18030("北京 北京\r\n广东 广州 深圳\r\n"));
    auto picker = open();
    auto* tree = child<QTreeWidget>(picker.get(), "树型框1");
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("北京"));
    EXPECT_EQ(listed(picker.get()), (Texts{"1390005"}));
    EXPECT_EQ(label(picker.get(), "标签5"), QStringLiteral("1个号码段，10000个号码"));
    // So a click on the region shown lists what the list shows already, and can be picked.
    const QRect shown = tree->visualItemRect(tree->currentItem());
    // A click on the item that is already current must still leave a list that can be selected and
    // inserted.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, shown.center());
    EXPECT_EQ(listed(picker.get()), (Texts{"1390005"}));
    selectRows(picker.get(), {0}, Qt::NoModifier);
    click(picker.get(), "按钮1");
    EXPECT_EQ(picker->pickedSegments(), (Texts{"1390005"}));
}

TEST_F(SegmentPicker, ImportButtonMergesASegmentFileAndSaysWhatItDid)
{
    writeDatabase();
    auto picker = open();
    chooseRegion(picker.get(), "深圳");
    // Of three segments, 海南|三亚 is not in the region table, leaving 2 imported, both new; 深圳市 still
    // ends up under 深圳, as the listing below shows.
    const auto file = dir.write("phone.dat", phoneDat({{1660001, "广东", "深圳", 2},
                                                       {1991234, "广东", "深圳市", 3},
                                                       {1991235, "海南", "三亚", 3}}));
    // The faked file dialog returns this path on its next use.
    fakes.files.nextPaths.push_back({file.string()});
    // While the message is up, the list shows the merged table and can be used again.
    std::vector<std::string> listedBehind;
    // Runs while the message box is up, so it sees the list and tree as they are before the box is
    // closed.
    fakes.messages.whileShown = [&](const auto&) {
        listedBehind = listed(picker.get());
        EXPECT_TRUE(child(picker.get(), "树型框1")->isEnabled());
    };
    click(picker.get(), "按钮3");
    // Checked at once after the click: the tree is disabled until the import has finished and its
    // message appears.
    EXPECT_FALSE(child(picker.get(), "树型框1")->isEnabled()); // while the import runs
    ASSERT_TRUE(waitUntil([&] { return !fakes.messages.shown.empty(); }));
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(fakes.messages.texts().front(),
              "导入号段数据完成：文件中有 3 个号段，已导入 2 个（新增 2 个，替换 0 个）。\n"
              "有 1 个号段的地区不在地区表中，未导入（共 1 处）：海南|三亚（1 个）。\n"
              "导入的号段另存一份，数据升级后仍然保留。");
    // The chosen region is listed again, the new segments with the old.
    EXPECT_TRUE(child(picker.get(), "按钮3")->isEnabled());
    // The two imported segments, 1660001 and 1991234, join the five old ones in number order.
    EXPECT_EQ(listedBehind,
              (Texts{"1300001", "1330002", "1380005", "1390000", "1500003", "1660001", "1991234"}));
    fakes.messages.whileShown = nullptr;

    // A damaged file is refused in the same box, and nothing changes.
    const std::string before = dir.read("data.mdb");
    fakes.files.nextPaths.push_back({dir.write("bad.txt", "1991234\r\n").string()});
    click(picker.get(), "按钮3");
    ASSERT_TRUE(waitUntil([&] { return fakes.messages.shown.size() == 2; }));
    EXPECT_EQ(fakes.messages.shown[1].icon, MessageIcon::Warning);
    EXPECT_EQ(fakes.messages.shown[1].text,
              "导入号段数据失败：第 1 行：不是七位号段和地区名\n号段数据未作任何改动。");
    EXPECT_EQ(dir.read("data.mdb"), before);
    // Cancelling the file dialog does nothing.
    click(picker.get(), "按钮3");
    EXPECT_EQ(fakes.messages.shown.size(), 2u);
}

TEST_F(SegmentPicker, RadiosNarrowTheListingOfTheChosenRegion)
{
    writeDatabase();
    auto picker = open();
    chooseRegion(picker.get(), "深圳");
    EXPECT_EQ(listed(picker.get()), (Texts{"1300001", "1330002", "1380005", "1390000", "1500003"}));
    // Five segments at 10,000 numbers each.
    EXPECT_EQ(label(picker.get(), "标签5"), QStringLiteral("5个号码段，50000个号码"));

    struct Case {
        const char* radio;
        Texts expected;
    };
    // The last case, 单选框1, brings back the full listing, so the cases also show that the narrowing
    // can be undone.
    const Case cases[] = {
        {"单选框2", {"1380005", "1390000", "1500003"}},
        {"单选框3", {"1300001"}},
        {"单选框4", {"1330002"}},
        {"单选框1", {"1300001", "1330002", "1380005", "1390000", "1500003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        press(picker.get(), c.radio);
        EXPECT_EQ(listed(picker.get()), c.expected);
        // The label follows the rows: three segments give "3个号码段，30000个号码".
        EXPECT_EQ(label(picker.get(), "标签5").toStdString(),
                  std::to_string(c.expected.size()) + "个号码段，" +
                      std::to_string(c.expected.size() * 10000) + "个号码");
        // After each relisting the progress bar is back at 0.
        EXPECT_EQ(child<QProgressBar>(picker.get(), "进度条1")->value(), 0);
    }

    // The carrier stays chosen when the region changes; a province lists all its cities.
    press(picker.get(), "单选框2");
    // With 移动 still chosen, the province lists the 移动 segments of both its cities, four rows in
    // number order.
    chooseRegion(picker.get(), "广东");
    EXPECT_EQ(listed(picker.get()), (Texts{"1380001", "1380005", "1390000", "1500003"}));
    chooseRegion(picker.get(), "北京");
    EXPECT_EQ(listed(picker.get()), (Texts{"1390005"}));
}

TEST_F(SegmentPicker, KeepsItsConnectionWhileOpen)
{
    writeDatabase();
    auto picker = open();
    // The file goes away after the window opened: its connection still lists.
    std::filesystem::remove(dir.file("data.mdb"));
    chooseRegion(picker.get(), "北京");
    EXPECT_EQ(listed(picker.get()), (Texts{"1390005"}));
    EXPECT_TRUE(fakes.messages.shown.empty());
}

TEST_F(SegmentPicker, CustomRangeKeepsSegmentsBetweenTheBoxesBothIncluded)
{
    writeDatabase();
    auto picker = open();
    chooseRegion(picker.get(), "深圳");
    auto* low = child<QLineEdit>(picker.get(), "编辑框1");
    auto* high = child<QLineEdit>(picker.get(), "编辑框2");
    struct Case {
        const char* low;
        const char* high;
        Texts expected;
    };
    // An empty box counts as 0 and both bounds are included, so the first case is the range 0 to
    // 0, and a lower bound above the upper one lists nothing.
    const Case cases[] = {
        {"", "", {}}, // both empty: 0 to 0
        {"1380000", "1390000", {"1380005", "1390000"}},
        {"1390000", "1380000", {}}, // lower above upper
        {"1390000", "1390000", {"1390000"}},
        {"1390001", "1390001", {}}, // equal bounds, no such segment
        {"", "1330002", {"1300001", "1330002"}},
        {"1500003", "9999999", {"1500003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " - " + c.high);
        low->clear();
        high->clear();
        QTest::keyClicks(low, QString::fromUtf8(c.low));
        QTest::keyClicks(high, QString::fromUtf8(c.high));
        // Pressing the already-checked radio relists with the new bounds.
        press(picker.get(), "单选框5"); // clicking it again lists anew
        EXPECT_EQ(listed(picker.get()), c.expected);
    }
    // The boxes take at most seven digits and nothing else.
    low->clear();
    // Letters and the dash are refused and digits stop at seven: 1,3,8,0,0,0,0 are kept from
    // "13a8-00000099".
    QTest::keyClicks(low, QStringLiteral("13a8-00000099"));
    EXPECT_EQ(low->text(), QStringLiteral("1380000"));
}

TEST_F(SegmentPicker, InsertHandsTheSelectedSegmentsBackInListOrder)
{
    writeDatabase();
    auto picker = open();
    chooseRegion(picker.get(), "深圳");
    // A click selects one row, Shift and a click the rows between, Ctrl and a click one more.
    selectRows(picker.get(), {2}, Qt::NoModifier);
    selectRows(picker.get(), {3}, Qt::NoModifier);
    EXPECT_EQ(label(picker.get(), "标签6"), QStringLiteral("1个号码段，10000个号码"));
    // Shift with row 1, after row 3, selects rows 1 to 3: three segments.
    selectRows(picker.get(), {1}, Qt::ShiftModifier);
    EXPECT_EQ(label(picker.get(), "标签6"), QStringLiteral("3个号码段，30000个号码"));
    selectRows(picker.get(), {3}, Qt::NoModifier);
    // With the helper's default modifier, rows 0 and 4 join row 3; insertion below still follows
    // list order, not click order.
    selectRows(picker.get(), {0, 4}); // clicked out of order
    EXPECT_EQ(label(picker.get(), "标签6"), QStringLiteral("3个号码段，30000个号码"));
    click(picker.get(), "按钮1");
    EXPECT_EQ(picker->result(), QDialog::Accepted);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->pickedSegments(), (Texts{"1300001", "1390000", "1500003"}));
    EXPECT_TRUE(fakes.messages.shown.empty());
}

TEST_F(SegmentPicker, InsertWithNothingSelectedAsksAndStaysOpen)
{
    writeDatabase();
    auto picker = open();
    // Before any region is chosen, the list opened on 广东 has nothing selected, so this click
    // already asks.
    click(picker.get(), "按钮1"); // at once after opening
    chooseRegion(picker.get(), "深圳");
    selectRows(picker.get(), {1, 2});
    // Relisting clears the selection made in 深圳, so the second click asks too.
    chooseRegion(picker.get(), "广州"); // a new listing: the old selection is gone
    click(picker.get(), "按钮1");
    EXPECT_EQ(fakes.messages.texts(), (Texts{"请选择要插入的号码段！", "请选择要插入的号码段！"}));
    EXPECT_EQ(fakes.messages.shown.back().icon, MessageIcon::Information);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->pickedSegments().empty());

    // A toggled-off selection counts as nothing too; the label keeps its last count.
    selectRows(picker.get(), {0});
    // A second plain click on row 0 deselects it, but 标签6 still shows the count from before.
    selectRows(picker.get(), {0});
    EXPECT_EQ(label(picker.get(), "标签6"), QStringLiteral("1个号码段，10000个号码"));
    click(picker.get(), "按钮1");
    EXPECT_EQ(fakes.messages.shown.size(), 3u);
    EXPECT_TRUE(picker->isVisible());
}

TEST_F(SegmentPicker, CancelAndTheCloseBoxPickNothing)
{
    writeDatabase();
    // Runs once with the cancel button and once with the close box; each gets a fresh dialog.
    for (bool closeBox : {false, true}) {
        auto picker = open();
        chooseRegion(picker.get(), "深圳");
        selectRows(picker.get(), {0});
        if (closeBox)
            picker->close();
        else
            click(picker.get(), "按钮2");
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(picker->result(), QDialog::Rejected);
        EXPECT_TRUE(picker->pickedSegments().empty());
    }
}

TEST_F(SegmentPicker, MissingDatabaseWarnsOnceAndListsNothing)
{
    // With no data.mdb, the only warning comes on opening; the later listings below stay empty
    // without warning again.
    auto picker = open(); // no data.mdb in the folder
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].text, "连接数据库失败！请检查数据库文件【data.mdb】");
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(fakes.messages.shown[0].title, "警告");
    EXPECT_TRUE(picker->isVisible());
    chooseRegion(picker.get(), "深圳");
    press(picker.get(), "单选框2");
    EXPECT_TRUE(listed(picker.get()).empty());
    EXPECT_EQ(label(picker.get(), "标签5"), QStringLiteral("0个号码段，0个号码"));
    EXPECT_EQ(fakes.messages.shown.size(), 1u);
}

TEST_F(SegmentPicker, DamagedDatabaseWarnsAndListsNothing)
{
    createDamagedClassification(dir.file("data.mdb"));
    // A damaged file opens but fails when it is read, so unlike a missing one it warns on each
    // listing: once on opening and once for 北京.
    auto picker = open(); // lists 广东 at once: the damage is in its way
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    chooseRegion(picker.get(), "北京");
    EXPECT_TRUE(listed(picker.get()).empty());
    EXPECT_EQ(label(picker.get(), "标签5"), QStringLiteral("0个号码段，0个号码"));
    ASSERT_EQ(fakes.messages.shown.size(), 2u);
    for (const auto& shown : fakes.messages.shown) {
        EXPECT_EQ(shown.text, "连接数据库失败！请检查数据库文件【data.mdb】");
        EXPECT_EQ(shown.icon, MessageIcon::Warning);
    }
}

TEST_F(SegmentPicker, MissingRegionFileGivesAnEmptyTree)
{
    writeDatabase();
    // Without the region file the tree is empty, so no region is current and pressing a radio has
    // nothing to list.
    std::filesystem::remove(dir.file("add.dat"));
    auto picker = open();
    EXPECT_EQ(child<QTreeWidget>(picker.get(), "树型框1")->topLevelItemCount(), 0);
    press(picker.get(), "单选框2"); // nothing chosen: nothing to list
    EXPECT_TRUE(listed(picker.get()).empty());
    EXPECT_TRUE(picker->isVisible());
}

} // namespace
} // namespace qorvane
