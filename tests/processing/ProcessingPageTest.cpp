/*
 * Drives the processing page through its own buttons, with fake prompts, clipboard and file
 * dialogs answering for the user, and checks its layout and its list work. Each test builds a page
 * over a temporary program folder. List work runs off the UI thread, so a test clicks, polls
 * isBusy for that side, then reads rows, labels or the messages the fakes recorded. Some tests
 * call runListJob directly to give the page jobs that throw or run until stopped, and show that
 * either leaves the page's list untouched.
 */
#include "processing/ui/ProcessingPage.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>

#include "base/ErrorReport.h"
#include "base/ui/Controls.h"
#include "base/ui/RowListView.h"
#include "processing/ListOperations.h"
#include "support/FakePrompts.h"
#include "support/GuiTest.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using namespace test;
using Texts = std::vector<std::string>;

class ProcessingPageTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir and fakes exist before context uses them, and
    // context exists before page takes it; reordering the fields below would hand the page an
    // unbuilt context.
    ProcessingPageTest()
        : context{ProgramDir(dir.path()), {}, fakes.prompts()}
        , page(context, nullptr)
    {
    }

    /// Clicks a list button and waits until the list's work has come back.
    void clickAndWait(const char* button, ListSide side)
    {
        click(&page, button);
        // Without this wait, rows and labels would still show the list as it was before the job.
        waitIdle(side);
    }
    void waitIdle(ListSide side)
    {
        // An ASSERT in a void helper returns only from the helper; a timeout fails the test but
        // the caller still runs on.
        ASSERT_TRUE(waitUntil([&] { return !page.isBusy(side); }));
    }
    Texts rows(const char* view)
    {
        Texts texts;
        // Reads the view's model, not the list object, so a check sees what the view shows; only
        // column 0 is read.
        QAbstractItemModel* model = child<QAbstractItemView>(&page, view)->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts.push_back(model->index(r, 0).data().toString().toStdString());
        return texts;
    }
    std::string label(const char* name) { return child<QLabel>(&page, name)->text().toStdString(); }

    TempDir dir;
    FakePrompts fakes;
    AppContext context;
    ProcessingPage page;
};

TEST_F(ProcessingPageTest, ControlsHaveTheirNamesCaptionsAndPlaces)
{
    struct Control {
        const char* name;
        const char* parent;
        const char* caption;
        QRect geometry;
    };
    const Control controls[] = {
        {"原始号", "处理重复号码", "原始号码", QRect(6, 30, 720, 184)},
        {"列表框1", "原始号", nullptr, QRect(8, 40, 704, 120)},
        {"标签6", "原始号", "当前原始号码框内有0个手机号码", QRect(8, 160, 576, 16)},
        {"按钮9", "原始号", "导入文件", QRect(64, 16, 64, 20)},
        {"按钮16", "原始号", "提取号码", QRect(136, 16, 64, 20)},
        {"按钮15", "原始号", "号码排序", QRect(208, 16, 64, 20)},
        {"按钮14", "原始号", "号码乱序", QRect(280, 16, 64, 20)},
        {"按钮13", "原始号", "过滤号码", QRect(352, 16, 64, 20)},
        {"按钮17", "原始号", "消除重号", QRect(424, 16, 56, 20)},
        {"按钮12", "原始号", "复制号码", QRect(488, 16, 56, 20)},
        {"按钮10", "原始号", "清空号码", QRect(552, 16, 56, 20)},
        {"按钮11", "原始号", "清除非手机号", QRect(616, 16, 80, 20)},
        {"目标号", "处理重复号码", "目标号码", QRect(8, 294, 718, 184)},
        {"列表框2", "目标号", nullptr, QRect(8, 14, 704, 130)},
        {"标签7", "目标号", "当前目标号码框内有0个手机号码", QRect(8, 152, 566, 16)},
        {"按钮23", "目标号", "号码排序", QRect(280, 152, 64, 20)},
        {"按钮22", "目标号", "号码乱序", QRect(352, 152, 64, 20)},
        {"按钮21", "目标号", "过滤号码", QRect(424, 152, 64, 20)},
        {"按钮20", "目标号", "消除重号", QRect(496, 152, 64, 20)},
        {"按钮18", "目标号", "复制号码", QRect(568, 152, 64, 20)},
        {"按钮19", "目标号", "清空号码", QRect(640, 152, 64, 20)},
        {"列表框3", "处理重复号码", nullptr, QRect(288, 80, 72, 112)},
        {"进度条1", "处理重复号码", nullptr, QRect(6, 550, 632, 24)},
        {"停止处理", "处理重复号码", "停止", QRect(646, 550, 64, 24)},
        // Places of the moves and exports, wired by their own code.
        {"按钮1", "处理重复号码", "↑↑↑", QRect(24, 240, 64, 24)},
        {"按钮7", "处理重复号码", "↓↓↓", QRect(562, 266, 64, 24)},
        {"标签10", "处理重复号码", "按号码类型", QRect(376, 224, 72, 16)},
        {"分组框1", "处理重复号码", "导出号码", QRect(6, 486, 720, 48)},
        {"单选框2", "分组框1", "目标号码", QRect(80, 16, 72, 24)},
        {"按钮24", "分组框1", "导出全部号码", QRect(632, 16, 80, 20)},
    };
    // For each control, by object name: its parent, its geometry and, where one is given, its
    // caption.
    for (const auto& c : controls) {
        QWidget* w = child(&page, c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->parentWidget()->objectName().toStdString(), c.parent) << c.name;
        // Controls the design put on a group's top border sit just inside its frame.
        QRect expected = c.geometry;
        // For example, 按钮9 is designed at top 16; in its group it is expected at whichever is
        // lower, 16 or the top of the group's frame contents.
        if (auto* group = qobject_cast<QGroupBox*>(w->parentWidget()))
            expected.moveTop(std::max(expected.top(), controls::frameContents(group).top()));
        EXPECT_EQ(w->geometry(), expected) << c.name;
        // A null caption marks lists and the progress bar, which have no text to compare.
        if (!c.caption)
            continue;
        QString caption;
        // A widget that is not a button, label or group leaves the caption empty, so the
        // comparison fails.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            caption = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            caption = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            caption = g->title();
        EXPECT_EQ(caption.toStdString(), c.caption) << c.name;
    }
    // 列表框3 is created but starts hidden.
    EXPECT_TRUE(child(&page, "列表框3")->isHidden());
    EXPECT_TRUE(child<QRadioButton>(&page, "单选框2")->isChecked());
    // The lists scroll by rows, however long they grow.
    EXPECT_NE(qobject_cast<RowListView*>(child(&page, "列表框1")), nullptr);
    EXPECT_NE(qobject_cast<RowListView*>(child(&page, "列表框2")), nullptr);
    EXPECT_EQ(child<QAbstractItemView>(&page, "列表框1")->selectionMode(),
              QAbstractItemView::ExtendedSelection);
    // Stop is enabled only while list work runs, and none runs yet.
    EXPECT_FALSE(child(&page, "停止处理")->isEnabled());
}

TEST_F(ProcessingPageTest, ImportRunsOffTheUiThreadWithItsButtonsDisabled)
{
    // The fake file dialog hands out this path. The file uses CRLF line ends and holds a line that
    // is not a number, which import keeps.
    fakes.files.nextPaths.push_back(
        {dir.write("a.txt", "13800000001\r\nabc\r\n13800000002").string()});
    // A single reset shows the whole list is swapped in at once, not row by row.
    QSignalSpy resets(&page.listModel(ListSide::Original), &QAbstractItemModel::modelReset);
    click(&page, "按钮9");
    // The click has returned; the list comes back through the event loop.
    EXPECT_TRUE(page.isBusy(ListSide::Original));
    EXPECT_FALSE(child<QPushButton>(&page, "按钮15")->isEnabled());
    // Only the importing side is disabled: the target list's sort button stays usable, so each
    // side is busy on its own.
    EXPECT_TRUE(child<QPushButton>(&page, "按钮23")->isEnabled());
    waitIdle(ListSide::Original);
    EXPECT_TRUE(child<QPushButton>(&page, "按钮15")->isEnabled());
    EXPECT_EQ(rows("列表框1"), (Texts{"13800000001", "abc", "13800000002"}));
    // The count is of rows, so "abc" counts: 3.
    EXPECT_EQ(label("标签6"), "当前原始号码框内有3个手机号码");
    EXPECT_EQ(resets.count(), 1);

    // With the first two digits set to "13", clearing non-phone entries drops "abc" and keeps both
    // numbers.
    context.rules.firstTwoDigits = "13";
    clickAndWait("按钮11", ListSide::Original);
    EXPECT_EQ(rows("列表框1"), (Texts{"13800000001", "13800000002"}));
    EXPECT_EQ(label("标签6"), " 当前原始号码框内有2个手机号码");
    // The bar returns to 0 once the work ends.
    EXPECT_EQ(child<QProgressBar>(&page, "进度条1")->value(), 0);
}

TEST_F(ProcessingPageTest, EmptyListsAnswerWithTheirMessages)
{
    // On an empty list each button shows its own message at once and starts no work. The four
    // messages come in click order, and the filter asks for no file.
    click(&page, "按钮15");
    click(&page, "按钮17");
    click(&page, "按钮18");
    click(&page, "按钮21");
    EXPECT_EQ(fakes.messages.texts(),
              (Texts{"没有原始手机号！", "没原始手机号！", "没有目标手机号！", "没目标手机号！"}));
    EXPECT_FALSE(page.isBusy(ListSide::Original));
    EXPECT_FALSE(page.isBusy(ListSide::Target));
    EXPECT_TRUE(fakes.files.filtersAsked.empty());
}

TEST_F(ProcessingPageTest, SortAndShuffleTheTargetList)
{
    page.listModel(ListSide::Target).setList(NumberList{"13", "2", "130"});
    // The sort is by text: "130" comes before "2" because '1' < '2'.
    clickAndWait("按钮23", ListSide::Target);
    EXPECT_EQ(rows("列表框2"), (Texts{"13", "130", "2"}));
    EXPECT_TRUE(page.listModel(ListSide::Target).list().isSortedMode());
    // In sorted mode an added entry goes to its place, between "130" and "2", not to the end.
    page.listModel(ListSide::Target).add("14");
    EXPECT_EQ(rows("列表框2"), (Texts{"13", "130", "14", "2"}));

    clickAndWait("按钮22", ListSide::Target);
    EXPECT_FALSE(page.listModel(ListSide::Target).list().isSortedMode());
    Texts shuffled = rows("列表框2");
    // Shuffle order is random, so the rows are compared as a set after sorting a copy.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (Texts{"13", "130", "14", "2"}));
}

TEST_F(ProcessingPageTest, ExtractAsksForTheSource)
{
    fakes.clipboard.contents = "电话：13800000001，15900000002。";
    // Checks the dialog's default choice, picks 单选框2 and confirms with 按钮1; the two numbers found
    // come from the fake clipboard's text.
    whenModalOpens([](QWidget* dialog) {
        EXPECT_EQ(dialog->size(), QSize(252, 185));
        EXPECT_TRUE(child<QRadioButton>(dialog, "单选框1")->isChecked());
        child<QRadioButton>(dialog, "单选框2")->setChecked(true);
        click(dialog, "按钮1");
    });
    clickAndWait("按钮16", ListSide::Original);
    EXPECT_EQ(rows("列表框1"), (Texts{"13800000001", "15900000002"}));
    EXPECT_EQ(label("标签6"), "当前原始号码框内有2个手机号码");

    // Closed without "确定": nothing is asked or read.
    whenModalOpens([](QWidget* dialog) { dialog->close(); });
    // A plain click: no work should start, so nothing needs waiting for.
    click(&page, "按钮16");
    EXPECT_FALSE(page.isBusy(ListSide::Original));
    EXPECT_TRUE(fakes.files.filtersAsked.empty());
    EXPECT_EQ(rows("列表框1").size(), 2u);
}

TEST_F(ProcessingPageTest, TargetFilterWritesItsListFileAndFiltersOneCopyPerLine)
{
    page.listModel(ListSide::Target)
        .setList(NumberList{"13800000001", "13800000001", "13800000002"});
    // The filter file holds one number.
    fakes.files.nextPaths.push_back({dir.write("f.txt", "13800000001\r\n").string()});
    clickAndWait("按钮21", ListSide::Target);
    // Before filtering, the page writes its whole list, duplicates included, into the program
    // folder, each line ending in CRLF.
    EXPECT_EQ(dir.read(kFilterListFileName), "13800000001\r\n13800000001\r\n13800000002\r\n");
    // One copy is removed per filter line: from 01, 01, 02, filtering 01 once leaves 01, 02.
    EXPECT_EQ(rows("列表框2"), (Texts{"13800000001", "13800000002"}));
    EXPECT_EQ(label("标签7"), " 当前目标号码框内有2个手机号码");
}

TEST_F(ProcessingPageTest, FailedListFileWriteIsReported)
{
    // The program folder is a plain file: nothing can be written into it.
    const auto blocked = dir.write("blocked", "");
    // The program folder is a regular file, so writing the filter list fails.
    AppContext blockedContext{ProgramDir(blocked), {}, fakes.prompts()};
    ProcessingPage blockedPage(blockedContext, nullptr);
    blockedPage.listModel(ListSide::Target).setList(NumberList{"13800000001"});
    // No path is queued, so the fake file dialog comes back cancelled.
    click(&blockedPage, "按钮21"); // the filter file dialog cancelled
    // Waits on this page, not the fixture's, so the waitIdle helper cannot be used.
    ASSERT_TRUE(waitUntil([&] { return !blockedPage.isBusy(ListSide::Target); }));
    // The only message is the write failure naming the full path; the list keeps its one entry.
    EXPECT_EQ(fakes.messages.texts(),
              Texts{writeFailedMessage((blocked / kFilterListFileName).string())});
    EXPECT_EQ(blockedPage.listModel(ListSide::Target).list().size(), 1u);
}

TEST_F(ProcessingPageTest, DuplicatesCopyAndClear)
{
    page.listModel(ListSide::Original).setList(NumberList{"A", "B", "A", "C", "B"});
    // First occurrences are kept in order: A B A C B becomes A B C.
    clickAndWait("按钮17", ListSide::Original);
    EXPECT_EQ(rows("列表框1"), (Texts{"A", "B", "C"}));
    EXPECT_EQ(label("标签6"), " 当前原始号码框内有3个手机号码");

    clickAndWait("按钮12", ListSide::Original);
    // Copy ends every entry with a CR, the last one included.
    EXPECT_EQ(fakes.clipboard.contents, "A\rB\rC\r");

    page.listModel(ListSide::Target).setList(NumberList{"x"});
    clickAndWait("按钮19", ListSide::Target);
    EXPECT_TRUE(rows("列表框2").empty());
    EXPECT_EQ(label("标签7"), " 当前目标号码框内有0个手机号码");
    clickAndWait("按钮10", ListSide::Original);
    EXPECT_EQ(label("标签6"), " 当前原始号码框内有0个手机号码");
}

TEST_F(ProcessingPageTest, AListJobThatThrowsIsShownAndLeavesTheListAsItWas)
{
    page.listModel(ListSide::Original).setList(NumberList{"13800000001", "13800000002"});
    QSignalSpy idle(&page, &ProcessingPage::listIdle);
    // The job receives a copy of the list, so a job that fails cannot corrupt the shown one.
    page.runListJob(ListSide::Original, [](NumberList& list, Progress&) -> ListOutcome {
        list.clear(); // a copy: the page's list must not see this
        throw std::bad_alloc();
    });
    waitIdle(ListSide::Original);
    EXPECT_EQ(fakes.messages.texts(), Texts{formatRuntimeError({7, std::bad_alloc().what()})});
    EXPECT_EQ(rows("列表框1"), (Texts{"13800000001", "13800000002"}));
    EXPECT_TRUE(child<QPushButton>(&page, "按钮15")->isEnabled());
    // listIdle is emitted once even when the job throws.
    EXPECT_EQ(idle.count(), 1);

    // After the failure this side still accepts work; dedupe on two distinct numbers keeps both.
    clickAndWait("按钮17", ListSide::Original); // the list works on
    EXPECT_EQ(label("标签6"), " 当前原始号码框内有2个手机号码");
}

TEST_F(ProcessingPageTest, StopEndsListWorkAndLeavesTheListAsItWas)
{
    page.listModel(ListSide::Original).setList(NumberList{"13800000001", "13800000002"});
    // Work that empties its copy and reports progress until it is stopped.
    std::atomic<bool> working{false};
    // The job empties its copy first, so any result let through after a stop would show an empty
    // list.
    auto endless = [&](NumberList& list, Progress& progress) -> ListOutcome {
        list.clear();
        working = true;
        // Until stopped; a minute at most, so that a stop that never comes fails the test
        // instead of hanging it.
        for (std::int64_t i = 0; i < 60000; ++i) {
            progress.setPosition(i);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ListOutcome{};
    };
    page.runListJob(ListSide::Original, endless);
    // Waits until the job has started, so the stop cannot come before there is work to end.
    ASSERT_TRUE(waitUntil([&] { return working.load(); }));
    auto* stop = child<QPushButton>(&page, "停止处理");
    ASSERT_TRUE(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    waitIdle(ListSide::Original);

    EXPECT_EQ(rows("列表框1"), (Texts{"13800000001", "13800000002"}));
    EXPECT_TRUE(fakes.messages.shown.empty()); // a stop asked for is no error
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&page, "按钮15")->isEnabled());
    // The bar is reset to 0 although the job set positions.
    EXPECT_EQ(child<QProgressBar>(&page, "进度条1")->value(), 0);

    // Escape stops as the button does, while work runs on this page.
    page.show();
    // keyClick delivers to the active window, so the page must be shown and active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page)); // the key goes to the active window
    // Reset so the next wait sees the new job start, not the flag left by the first one.
    working = false;
    page.runListJob(ListSide::Original, endless);
    ASSERT_TRUE(waitUntil([&] { return working.load(); }));
    QTest::keyClick(&page, Qt::Key_Escape);
    waitIdle(ListSide::Original);
    EXPECT_EQ(rows("列表框1"), (Texts{"13800000001", "13800000002"}));
}

} // namespace
} // namespace qorvane
