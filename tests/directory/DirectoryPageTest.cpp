/*
 * Drives the directory page widget against a loopback HTTP server that plays the Alibaba search,
 * inside a temporary program directory with its own sys.ini and data.mdb. The fixture points every
 * directory host at the server, stores two tasks that share one search url but collect 3 and 30
 * records, and builds the page with short waits. Tests find widgets by object name, click them and
 * poll model cells with waitUntil, since fetching and parsing finish after the click returns.
 * FakePrompts answers message boxes, file dialogs and the browser, and records what each was
 * asked.
 */
#include "directory/ui/DirectoryPage.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableView>

#include "db/DataMdb.h"
#include "db/DbFixture.h"
#include "directory/DirectoryFixtures.h"
#include "directory/DirectorySearch.h"
#include "directory/DirectoryTaskTable.h"
#include "support/FakePrompts.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;
using namespace test;
using Texts = std::vector<std::string>;

class DirectoryPageTest : public ::testing::Test {
protected:
    // Order matters: routes go in before server.start(), and sys.ini and data.mdb are complete
    // before the page exists, since the first test finds the stored tasks as soon as the page is
    // shown.
    DirectoryPageTest()
    {
        serveAlibabaSearch(server);
        // These are the other two companies of the results page, one per company layout; the first
        // company's page is served by serveAlibabaSearch.
        server.page("/company/detail/ID-shop2.html", directoryPage("alibaba-detail.html"));
        server.page("/company/detail/contact/shop3.html", directoryPage("alibaba-contact.html"));
        server.start();
        const std::string host = server.host();
        // All three host keys point at the loopback server, so both the stored search url and the
        // company links in the results page reach it.
        dir.write("sys.ini", "[企业名录]\r\n阿里巴巴=" + host + "\r\n慧聪=" + host +
                                 "\r\n阿里巴巴域名=" + host + "\r\n");
        createDatabase(dir.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
        Database db = openDataMdb(ProgramDir(dir.path()));
        const std::string url = server.url("/search/company_search.htm?keywords=k");
        // The fourth value is the count to collect, 3 or 30, and the last is the search url both
        // tasks share.
        insertDirectoryTask(db, {"三家", "k", "", "3", "0", "0", "创建于：x", url});
        insertDirectoryTask(db, {"三十家", "k", "", "30", "0", "0", "创建于：y", url});

        // Keeps the quick waits but spaces parser launches 20 ms apart, so the page's own timer
        // starts them. It also keeps a 300 ms stop grace, long enough to see every button off
        // after 停止.
        DirectoryTiming timing = quickTiming();
        timing.parserSpacing = 20ms;
        timing.stopGrace = 300ms;
        page = std::make_unique<DirectoryPage>(context, nullptr, timing);
        page->resize(736, 624);
        page->show();
    }

    QTableView* view(const char* name) { return child<QTableView>(page.get(), name); }
    // Reads a cell of the task table, 超级列表框22, as its displayed text.
    std::string cell(int row, DirectoryTask::Column column)
    {
        return view("超级列表框22")->model()->index(row, column).data().toString().toStdString();
    }
    bool enabled(const char* name) { return child<QPushButton>(page.get(), name)->isEnabled(); }
    // Returns the three enabled states as "on"/"off" texts, so a whole button row compares in one
    // expectation and prints readably when it fails.
    Texts buttons() // 开始, 暂停, 停止
    {
        Texts on;
        for (const char* name : {"按钮51", "按钮45", "按钮50"})
            on.push_back(enabled(name) ? "on" : "off");
        return on;
    }

    LocalHttpServer server;
    TempDir dir;
    FakePrompts fakes;
    // Declared after dir and fakes because its initializer reads both; members are built in
    // declaration order.
    AppContext context{ProgramDir(dir.path()), {}, fakes.prompts()};
    // Declared last so it is destroyed first, while the context, prompts and server it uses still
    // exist.
    std::unique_ptr<DirectoryPage> page;
};

TEST_F(DirectoryPageTest, ControlsAndTheStoredTasks)
{
    struct Button {
        const char* name;
        const char* caption;
        QRect geometry;
    };
    for (const Button& b :
         {Button{"按钮48", "新建任务", {16, 8, 70, 22}},
          Button{"按钮49", "删除任务", {96, 8, 78, 22}}, Button{"按钮51", "开始", {184, 8, 70, 22}},
          Button{"按钮45", "暂停", {264, 8, 62, 22}}, Button{"按钮50", "停止", {336, 8, 62, 22}},
          Button{"按钮47", "导出数据", {408, 8, 78, 22}}}) {
        auto* button = child<QPushButton>(page.get(), b.name);
        EXPECT_EQ(button->text().toStdString(), b.caption);
        EXPECT_EQ(button->geometry(), b.geometry);
    }
    // No task is selected yet, so even 开始 is off.
    EXPECT_EQ(buttons(), (Texts{"off", "off", "off"}));
    EXPECT_FALSE(child<QProgressBar>(page.get(), "进度条5")->isVisible());
    EXPECT_EQ(view("超级列表框22")->geometry(), QRect(8, 32, 712, 236));
    EXPECT_EQ(view("超级列表框12")->geometry(), QRect(8, 270, 712, 314));
    // Before a task is selected, all ten record lists show.
    for (int n = 12; n <= 21; ++n)
        EXPECT_TRUE(view(QStringLiteral("超级列表框%1").arg(n).toUtf8().constData())->isVisible());

    // Shown for the first time, the page loaded the stored tasks, each "停止".
    QAbstractItemModelTester tasks(view("超级列表框22")->model(),
                                   QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Both testers recheck their model's invariants on every change for the rest of the test;
    // Fatal aborts on the first breach instead of logging it.
    QAbstractItemModelTester records(view("超级列表框12")->model(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(view("超级列表框22")->model()->rowCount(), 2);
    EXPECT_EQ(cell(1, DirectoryTask::Name), "三十家");
    EXPECT_EQ(cell(1, DirectoryTask::Status), "停止");
    // Column 7 of the task table is url, the eighth stored value; column 9 of the record lists is
    // 邮编.
    EXPECT_EQ(view("超级列表框22")->model()->headerData(7, Qt::Horizontal).toString().toStdString(),
              "url");
    EXPECT_EQ(view("超级列表框12")->model()->headerData(9, Qt::Horizontal).toString().toStdString(),
              "邮编");

    // Selecting a task shows its record list only; double-clicking opens its url.
    view("超级列表框22")->selectRow(1);
    // Selecting a stopped task turns on 开始 only.
    EXPECT_EQ(buttons(), (Texts{"on", "off", "off"}));
    // Each task row has its own record list, numbered 超级列表框12 plus the row, so row 1 shows 13 and
    // hides 12.
    EXPECT_FALSE(view("超级列表框12")->isVisible());
    EXPECT_TRUE(view("超级列表框13")->isVisible());
    // The signal is emitted directly in place of a mouse double-click; the fake browser records
    // the url it was asked to open.
    emit view("超级列表框22")->doubleClicked(view("超级列表框22")->model()->index(1, 0));
    EXPECT_EQ(fakes.browser.opened, Texts{server.url("/search/company_search.htm?keywords=k")});
}

TEST_F(DirectoryPageTest, RunPauseStopClearAndExport)
{
    QAbstractItemModelTester records(view("超级列表框12")->model(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The task of three completes by itself.
    view("超级列表框22")->selectRow(0);
    // Row 0 is the task of three, and its search yields exactly three companies.
    click(page.get(), "按钮51");
    EXPECT_EQ(buttons(), (Texts{"off", "on", "on"}));
    ASSERT_TRUE(waitUntil([&] { return cell(0, DirectoryTask::Status) == "完成"; }));
    ASSERT_TRUE(waitUntil([&] { return view("超级列表框12")->model()->rowCount() == 3; }));
    EXPECT_EQ(cell(0, DirectoryTask::Progress), "100%");
    EXPECT_EQ(buttons(), (Texts{"on", "off", "off"})); // the buttons followed the status
    EXPECT_EQ(view("超级列表框12")->model()->index(2, 0).data().toString().toStdString(), "3");

    // The task of thirty runs out of companies and keeps searching; pause.
    view("超级列表框22")->selectRow(1);
    click(page.get(), "按钮51");
    // Row 1 uses slot 2 and record list 13; three of thirty records show as 10% progress.
    ASSERT_TRUE(waitUntil([&] { return view("超级列表框13")->model()->rowCount() == 3; }));
    EXPECT_EQ(cell(1, DirectoryTask::Progress), "10%");
    // The test never calls launchParser here, so the four parsers came from the page, at the 20 ms
    // spacing the fixture set.
    EXPECT_EQ(page->search().slot(2).parsersStarted(), 4); // the launcher timer started them
    click(page.get(), "按钮45");
    EXPECT_EQ(buttons(), (Texts{"on", "off", "off"}));
    ASSERT_TRUE(waitUntil([&] { return cell(1, DirectoryTask::Status) == "暂停"; }));

    // Start again: 完成数量 is "3", so the question comes; Yes starts from "0".
    click(page.get(), "按钮51");
    // No answer was queued on the fake, so its default one is used.
    EXPECT_EQ(fakes.messages.texts(), Texts{"是否重新开始搜索？"});
    ASSERT_TRUE(waitUntil([&] { return view("超级列表框13")->model()->rowCount() == 3; }));

    // Stop: every button off until the grace has passed, then "停止" and 开始.
    click(page.get(), "按钮50");
    // Stop disables all three at once, and they stay off for the 300 ms stop grace.
    EXPECT_EQ(buttons(), (Texts{"off", "off", "off"}));
    ASSERT_TRUE(waitUntil([&] { return enabled("按钮51"); }));
    EXPECT_EQ(cell(1, DirectoryTask::Status), "停止");
    EXPECT_EQ(buttons(), (Texts{"on", "off", "off"}));

    // Export the shown list: the counters go back to "0", the list keeps its rows.
    // The workbook is written on a worker: the button waits until it is done.
    fakes.files.nextPaths.push_back({dir.file("三十家").string()});
    // The save path was queued on the fake file dialog before the click, without an extension; the
    // workbook lands at that path plus .xls.
    click(page.get(), "按钮47");
    EXPECT_FALSE(enabled("按钮47"));
    EXPECT_FALSE(enabled("按钮51")); // a start would empty the records being written
    ASSERT_TRUE(waitUntil([&] { return fakes.messages.texts().back() == "成功导出！！！"; }));
    EXPECT_TRUE(enabled("按钮47"));
    EXPECT_TRUE(enabled("按钮51"));
    EXPECT_FALSE(child<QProgressBar>(page.get(), "进度条5")->isVisible());
    EXPECT_TRUE(std::filesystem::exists(dir.file("三十家.xls")));
    // Gives queued updates 150 ms to reach the task model before 完成数量 is read.
    QTest::qWait(150);
    EXPECT_EQ(cell(1, DirectoryTask::Done), "0");
    EXPECT_EQ(view("超级列表框13")->model()->rowCount(), 3);

    // "清空数据" from the record list's pop-up menu.
    QTimer::singleShot(50, [] {
        // The timer is armed before the emit because the emit returns only once the menu has
        // closed, and the list is read straight after it; the timer therefore finds the pop-up
        // still open.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            EXPECT_EQ(menu->actions().front()->text().toStdString(), "清空数据");
            menu->setActiveAction(menu->actions().front());
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    emit view("超级列表框13")->customContextMenuRequested(QPoint(10, 10));
    EXPECT_EQ(view("超级列表框13")->model()->rowCount(), 0);
}

TEST_F(DirectoryPageTest, ARunThatReachesNothingSaysSo)
{
    // Nothing listens on port 1: no network, not no data.
    page->search().addTask(DirectoryTask{"断网", "k", "", "3", "0", "0", "",
                                         "http://127.0.0.1:1/search/company_search.htm?k=1"});
    // The new task becomes row 2, and the wait covers its arrival in the table.
    ASSERT_TRUE(waitUntil([&] { return view("超级列表框22")->model()->rowCount() == 3; }));
    view("超级列表框22")->selectRow(2);
    click(page.get(), "按钮51");
    // The message follows a failed fetch, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return !fakes.messages.shown.empty(); }));
    EXPECT_EQ(fakes.messages.texts(), Texts{"无法连接到 127.0.0.1，请检查网络连接！"});
    click(page.get(), "按钮50");
    ASSERT_TRUE(waitUntil([&] { return cell(2, DirectoryTask::Status) == "停止"; }));
    EXPECT_EQ(fakes.messages.texts().size(), 1u); // once a run
}

TEST_F(DirectoryPageTest, NewTaskThroughTheDialogAndDelete)
{
    // Registered before the click that opens the dialog, since that click returns only once the
    // dialog has closed; the callback fills the dialog in and confirms with 按钮1.
    whenModalOpens([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "添加任务");
        EXPECT_EQ(dialog->size(), QSize(349, 252));
        auto* province = child<QComboBox>(dialog, "组合框1");
        EXPECT_EQ(province->placeholderText().toStdString(), "省份");
        // The starting texts read as plainly as the items.
        for (const char* name : {"组合框1", "组合框2", "组合框3", "组合框5", "组合框6"}) {
            const QPalette& colours = child<QComboBox>(dialog, name)->palette();
            // 4.5 is the WCAG AA minimum contrast ratio for normal text.
            EXPECT_GE(contrastRatio(colours.color(QPalette::PlaceholderText),
                                    colours.color(QPalette::Button)),
                      4.5)
                << name;
        }
        // HC360 and back: the combos are refilled for each site.
        child<QRadioButton>(dialog, "单选框3")->click();
        // 单选框3 switches to HC360, where 组合框5 holds 7 items; 单选框4 brings it back to 5.
        EXPECT_EQ(child<QComboBox>(dialog, "组合框5")->count(), 7);
        EXPECT_EQ(province->itemText(16).toStdString(), "江西省");
        child<QRadioButton>(dialog, "单选框4")->click();
        EXPECT_EQ(child<QComboBox>(dialog, "组合框5")->count(), 5);
        // 华北地区 offers its five provinces.
        province->setCurrentIndex(5);
        // setCurrentIndex does not emit activated, which only user choices raise, so the signal is
        // sent by hand to refill the city combo.
        emit province->activated(5);
        EXPECT_EQ(child<QComboBox>(dialog, "组合框2")->count(), 6);
        // The name is typed with blanks around it and stored trimmed.
        child<QLineEdit>(dialog, "编辑框2")->setText(QStringLiteral(" 新任务 "));
        child<QLineEdit>(dialog, "编辑框1")->setText(QStringLiteral("机械"));
        click(dialog, "按钮1");
    });
    click(page.get(), "按钮48");
    ASSERT_EQ(view("超级列表框22")->model()->rowCount(), 3);
    EXPECT_EQ(cell(2, DirectoryTask::Name), "新任务");
    // 1234 is the result count the fixture results page reports, fetched for the new task.
    EXPECT_EQ(cell(2, DirectoryTask::Collect), "1234");
    EXPECT_EQ(cell(2, DirectoryTask::Done), "0");
    EXPECT_NE(cell(2, DirectoryTask::Url).find("province=北京,天津,河北,山西,内蒙古"),
              std::string::npos);

    // Delete the first: the rows below move up.
    view("超级列表框22")->selectRow(0);
    click(page.get(), "按钮49");
    // The task is gone afterwards, so the fake answered this Yes/No question with Yes.
    EXPECT_EQ(fakes.messages.texts(), Texts{"确定要删除任务【三家】搜索信息？"});
    EXPECT_EQ(fakes.messages.shown.back().buttons, MessageButtons::YesNoDefaultNo);
    ASSERT_EQ(view("超级列表框22")->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, DirectoryTask::Name), "三十家");
    Database db = openDataMdb(ProgramDir(dir.path()));
    // The row is removed from data.mdb as well as from the model.
    EXPECT_EQ(loadDirectoryTasks(db)->size(), 2u);
    // Once the last task is deleted, 开始 has nothing to start.
    for (int left = 2; left > 0; --left) {
        view("超级列表框22")->selectRow(0);
        EXPECT_TRUE(child(page.get(), "按钮51")->isEnabled());
        click(page.get(), "按钮49");
    }
    ASSERT_EQ(view("超级列表框22")->model()->rowCount(), 0);
    EXPECT_FALSE(child(page.get(), "按钮51")->isEnabled());

    // Ten tasks refuse an eleventh, without a dialog.
    for (int i = 0; i < 10; ++i)
        page->search().addTask(DirectoryTask{});
    click(page.get(), "按钮48");
    EXPECT_EQ(fakes.messages.texts().back(), "最多只能建10个任务");
}

} // namespace
} // namespace qorvane
