/*
 * Tests WebSearchPage, the Qt page that lists stored search tasks, starts and stops them and shows
 * each task's results. The fixture serves a site whose start page links two number pages, and an
 * engines server whose results link one of them. It writes settings that point every engine at
 * that server and stores two tasks: a site task in row 0 and a keyword task in row 1. Message
 * boxes, file dialogs and the browser go through FakePrompts, so tests can answer questions and
 * read what was shown. Widgets are found by object name, and a task in row r keeps its results in
 * slot r + 1, read through resultModel(r + 1).
 */
#include "websearch/ui/WebSearchPage.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpontaneKeyEvent>
#include <QTableView>

#include "base/ui/Stretch.h"
#include "db/DataMdb.h"
#include "db/DbFixture.h"
#include "support/FakePrompts.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "websearch/ClassicEngines.h"
#include "websearch/SearchTaskTable.h"
#include "websearch/ui/EngineStatusModel.h"
#include "websearch/ui/SearchResultModel.h"
#include "websearch/ui/SearchTaskModel.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;
using namespace test;

// Millisecond waits and pauses, a scaled fetch timeout and two result pages per walk, so runs end
// within a test.
CrawlTiming quick()
{
    CrawlTiming t;
    t.fetch.fetchTimeout = scaled(2000ms);
    t.producerStartWait = t.workerStartWait = t.linkWait = 1ms;
    t.queueEmptyWait = t.queueLockedWait = t.fetchPause = 5ms;
    t.stopDelay = 100ms;
    t.resultPages = 2;
    return t;
}

class WebSearchPageTest : public ::testing::Test {
protected:
    WebSearchPageTest()
    {
        site.page("/start.html", "<a href=\"" + site.url("/a.html") + "\">a</a> <a href=\"" +
                                     site.url("/b.html") + "\">b</a>");
        site.page("/a.html", "13800000001 13800000002");
        site.page("/b.html", "13900000003");
        site.start();
        auto results = [this](const httplib::Request&, httplib::Response& res) {
            res.set_content("<a href=\"" + site.url("/a.html") + "\">a</a>", "text/html");
        };
        for (const char* path : {"/s", "/q", "/web"})
            engines.get(path, results);
        engines.start();
        const std::string host = engines.host();
        // Four engine entries in sys.ini, all at the engines server, written with CRLF line ends.
        dir.write("sys.ini", "[搜索引擎]\r\n百度=" + host + "\r\n雅虎=" + host +
                                 "\r\n搜搜=" + host + "\r\n搜狗=" + host + "\r\n");
        // The engines of 2012 on those hosts, as an old settings file has them.
        dir.write("engines.ini", test::classicEnginesIni());
        // The database starts with an unrelated table only; the two tasks are added through the
        // program's own insert calls.
        createDatabase(dir.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
        Database db = openDataMdb(ProgramDir(dir.path()));
        // Site task: 2 threads, no keywords, the start page as its address list, depth 2.
        insertSearchTask(db, {"站点", "2", "", site.url("/start.html"), "", "", "2"});
        // Keyword task: one keyword, and kKeywordSearch in place of the addresses.
        insertSearchTask(db, {"关键字", "2", "上海", SearchTask::kKeywordSearch, "", "", "2"});
    }

    // Selects a row of the task list, the row the buttons then act on.
    void select(int row) { child<QTableView>(page.get(), "超级列表框1")->selectRow(row); }
    std::string status(int row) { return page->taskModel().status(row); }
    // Reads a button's enabled state or a counter label's text, found by object name.
    bool enabled(const char* name) { return child<QPushButton>(page.get(), name)->isEnabled(); }
    QString counter(const char* name) { return child<QLabel>(page.get(), name)->text(); }

    LocalHttpServer site;
    LocalHttpServer engines;
    TempDir dir;
    FakePrompts fakes;
    AppContext context{ProgramDir(dir.path()), {}, fakes.prompts()};
    // Built before the constructor body writes the files and tasks, and the page reads them on its
    // first show; declared last, it is destroyed before the context, fakes and directory it uses.
    std::unique_ptr<WebSearchPage> page =
        std::make_unique<WebSearchPage>(context, nullptr, quick());
};

TEST_F(WebSearchPageTest, FirstShowLoadsTheTasksOnce)
{
    QAbstractItemModelTester tester(&page->taskModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Start and stop are off while no task is selected.
    EXPECT_FALSE(enabled("按钮40"));
    EXPECT_FALSE(enabled("按钮41"));
    page->show();
    ASSERT_EQ(page->taskModel().size(), 2);
    EXPECT_EQ(page->taskModel().task(1).name, "关键字");
    EXPECT_EQ(status(0), "停止");
    EXPECT_EQ(page->taskModel().headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("网站URL包含字符组"));
    // A status set by hand survives hide and show, so the second show loads nothing.
    page->taskModel().setStatus(0, "完成");
    page->hide();
    page->show();
    EXPECT_EQ(status(0), "完成"); // not reloaded
}

TEST(WebSearchPageShow, RestoringTheWindowNeitherReloadsNorWarnsAgain)
{
    TempDir dir; // no data.mdb: every load warns
    FakePrompts fakes;
    AppContext context{ProgramDir(dir.path()), {}, fakes.prompts()};
    WebSearchPage page(context, nullptr, quick());
    page.show();
    // One warning for the missing database on the first show.
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    // The window comes back from the taskbar: its pages get a spontaneous show.
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    static_cast<QObject&>(page).event(&restored); // sendEvent would make it non-spontaneous
    EXPECT_EQ(fakes.messages.shown.size(), 1u);
}

TEST_F(WebSearchPageTest, NewTaskIsStoredTrimmedAndANameIsTakenOnce)
{
    page->show();
    // Runs inside the modal editor when it opens.
    auto fillAndConfirm = [](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("新建任务"));
        // The address box is off until the site radio button is chosen, which in turn turns the
        // keyword box off.
        EXPECT_FALSE(child<QPlainTextEdit>(dialog, "编辑框2")->isEnabled());
        // Blanks around the name must be trimmed before it is stored.
        child<QLineEdit>(dialog, "编辑框5")->setText(QStringLiteral("  O'Neil  "));
        child<QRadioButton>(dialog, "单选框2")->click();
        EXPECT_TRUE(child<QPlainTextEdit>(dialog, "编辑框2")->isEnabled());
        EXPECT_FALSE(child<QPlainTextEdit>(dialog, "编辑框1")->isEnabled());
        child<QPlainTextEdit>(dialog, "编辑框2")
            ->setPlainText(QStringLiteral("http://a.cn/\nhttp://b.cn/"));
        // This check box makes the task site-only: its keywords become kSiteOnly.
        child<QCheckBox>(dialog, "选择框1")->setChecked(true);
        click(dialog, "按钮1");
    };
    whenModalOpens(fillAndConfirm);
    click(page.get(), "按钮39");
    ASSERT_EQ(page->taskModel().size(), 3);
    const SearchTask& added = page->taskModel().task(2);
    EXPECT_EQ(added.name, "O'Neil");
    EXPECT_EQ(added.keywords, SearchTask::kSiteOnly);
    // The editor's line breaks are stored as CRLF.
    EXPECT_EQ(added.siteUrls, "http://a.cn/\r\nhttp://b.cn/");
    // The thread count left untouched is stored as 4.
    EXPECT_EQ(added.threads, "4");
    EXPECT_EQ(status(2), "停止");
    Database db = openDataMdb(ProgramDir(dir.path()));
    EXPECT_TRUE(searchTaskNameTaken(db, "O'Neil"));

    // The same name again is refused and the editor stays open until cancelled.
    whenModalOpens([&](QWidget* dialog) {
        // The same name, this time with keywords; confirming is refused and the dialog stays
        // visible until cancel.
        child<QLineEdit>(dialog, "编辑框5")->setText(QStringLiteral("O'Neil"));
        child<QPlainTextEdit>(dialog, "编辑框1")->setPlainText(QStringLiteral("上海"));
        click(dialog, "按钮1");
        EXPECT_TRUE(dialog->isVisible());
        click(dialog, "按钮2");
    });
    click(page.get(), "按钮39");
    EXPECT_EQ(page->taskModel().size(), 3);
    ASSERT_FALSE(fakes.messages.shown.empty());
    EXPECT_EQ(fakes.messages.shown.back().text, "任务名称已经存在，请修改任务名称！");
}

TEST_F(WebSearchPageTest, CustomTaskRunsToCompletionAndShowsItsRows)
{
    page->show();
    QAbstractItemModelTester tester(&page->resultModel(1),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    select(0);
    EXPECT_TRUE(enabled("按钮40"));
    click(page.get(), "按钮40");
    EXPECT_FALSE(enabled("按钮40"));
    EXPECT_TRUE(enabled("按钮41"));
    EXPECT_EQ(status(0), "搜索中");
    ASSERT_TRUE(waitUntil([&] { return status(0) == "完成"; }));
    EXPECT_TRUE(enabled("按钮40"));
    EXPECT_FALSE(enabled("按钮41"));
    // Three rows: two numbers from a.html and one from b.html.
    EXPECT_EQ(page->resultModel(1).rowCount(), 3);
    EXPECT_EQ(counter("搜索数"), QStringLiteral("3条数据"));
    // The first column shows serials starting at 1.
    EXPECT_EQ(page->resultModel(1).index(0, 0).data().toString(), QStringLiteral("1"));

    // Double-clicking a row opens its page.
    auto* list = child<QTableView>(page.get(), "超级列表框2");
    list->selectRow(2);
    // The signal is emitted directly, as a double-click on the selected row would emit it.
    emit list->doubleClicked(list->currentIndex());
    ASSERT_EQ(fakes.browser.opened.size(), 1u);
    EXPECT_EQ(fakes.browser.opened[0],
              page->resultModel(1).index(2, 2).data().toString().toStdString());

    // Export writes the three numbers and empties the list.
    fakes.files.nextPaths.push_back({dir.file("found").string()});
    // The fake save dialog answers with a path named found, and the file is written as found.txt.
    click(page.get(), "按钮43");
    // 13 bytes per number: eleven digits and two more per line.
    EXPECT_EQ(dir.read("found.txt").size(), 3u * 13);
    EXPECT_EQ(page->resultModel(1).rowCount(), 0);
    EXPECT_EQ(counter("搜索数"), QStringLiteral("0条数据"));
    // Export clears the list and hides its progress bar when done.
    EXPECT_FALSE(child<QProgressBar>(page.get(), "进度条3")->isVisible());
}

TEST_F(WebSearchPageTest, StopShowsStoppingThenStoppedAndRestartKeepsTheRows)
{
    // Walks long enough that the task is still searching whenever the test acts on it.
    CrawlTiming endless = quick();
    // So many result pages that the keyword task never finishes by itself.
    endless.resultPages = 1000000;
    page = std::make_unique<WebSearchPage>(context, nullptr, endless);
    page->show();
    select(1);
    click(page.get(), "按钮40");
    ASSERT_TRUE(waitUntil([&] { return page->resultModel(2).rowCount() >= 2; }));
    click(page.get(), "按钮41");
    // Between stop and the end of the workers the task reads 停止中, and neither start nor stop can
    // be pressed.
    EXPECT_EQ(status(1), "停止中");
    EXPECT_FALSE(enabled("按钮40"));
    EXPECT_FALSE(enabled("按钮41"));
    ASSERT_TRUE(waitUntil([&] { return status(1) == "停止"; }));
    EXPECT_TRUE(enabled("按钮40"));
    EXPECT_FALSE(enabled("按钮41"));
    const int rows = page->resultModel(2).rowCount();
    // The refresh after a pause still shows the same count.
    QTest::qWait(50);
    page->refreshResults();
    EXPECT_EQ(page->resultModel(2).rowCount(), rows); // nothing added once "停止"
    EXPECT_EQ(counter("搜索数1"), QString::number(rows) + QStringLiteral("条数据"));

    click(page.get(), "按钮40");
    ASSERT_TRUE(waitUntil([&] { return page->resultModel(2).rowCount() > rows; }));
    // The restarted run's first new row carries serial rows + 1.
    EXPECT_EQ(page->resultModel(2).index(rows, 0).data().toString(), QString::number(rows + 1));

    // Exporting a running task asks first; no progress shows behind the question.
    auto* bar = child<QProgressBar>(page.get(), "进度条3");
    bool barBehindQuestion = true;
    // Records whether the progress bar is visible while the question is up.
    fakes.messages.whileShown = [&](const FakeMessageBox::Shown&) {
        barBehindQuestion = bar->isVisible();
    };
    // Declining keeps the export from running.
    fakes.messages.answerNext(MessageAnswer::No);
    click(page.get(), "按钮43");
    fakes.messages.whileShown = nullptr;
    EXPECT_EQ(fakes.messages.texts().back(), "任务正在运行中，确定要导出数据吗？！！");
    EXPECT_FALSE(barBehindQuestion);
    EXPECT_FALSE(bar->isVisible());

    click(page.get(), "按钮41");
    ASSERT_TRUE(waitUntil([&] { return status(1) == "停止"; }));
}

TEST_F(WebSearchPageTest, ModifyAndDeleteAreRefusedWhileATaskRunsOrStops)
{
    page->show();
    select(1);
    // Both the running and the stopping status block modify and delete; the status is set by hand
    // and no worker runs.
    for (const char* active : {"搜索中", "停止中"}) {
        page->taskModel().setStatus(1, active);
        click(page.get(), "按钮30");
        EXPECT_EQ(fakes.messages.shown.back().text, "任务必须停止才能修改！！！");
        select(0); // delete looks at every row, not only the selected one
        click(page.get(), "按钮42");
        EXPECT_EQ(fakes.messages.shown.back().text, "全部任务必须停止才能删除！！！");
        select(1);
    }
    // Neither refused delete removed a row.
    EXPECT_EQ(page->taskModel().size(), 2);
}

TEST_F(WebSearchPageTest, DeleteAsksThenRemovesTheRowAndItsSlotResults)
{
    page->show();
    // A row put straight into slot 1, which holds the results of task row 0.
    page->slot(1).results().append("13800000001", "http://x/");
    page->refreshResults();
    EXPECT_EQ(counter("搜索数"), QStringLiteral("1条数据"));
    select(0);
    // First the question is declined and nothing is removed.
    fakes.messages.answerNext(MessageAnswer::No);
    click(page.get(), "按钮42");
    EXPECT_EQ(page->taskModel().size(), 2);
    EXPECT_EQ(fakes.messages.shown.back().text, "确定要删除任务【站点】？");
    EXPECT_EQ(fakes.messages.shown.back().title, "警告");
    EXPECT_EQ(fakes.messages.shown.back().buttons, MessageButtons::YesNoDefaultNo);
    select(0);
    // No answer is queued this time, and the task is deleted from the list and the database.
    click(page.get(), "按钮42");
    ASSERT_EQ(page->taskModel().size(), 1);
    EXPECT_EQ(page->taskModel().task(0).name, "关键字");
    // Slot 1's row is gone along with the task.
    EXPECT_EQ(counter("搜索数"), QStringLiteral("0条数据"));
    Database db = openDataMdb(ProgramDir(dir.path()));
    EXPECT_FALSE(searchTaskNameTaken(db, "站点"));

    // No task is selected after a delete, the last one's least: 开始 has nothing to start.
    EXPECT_FALSE(enabled("按钮40"));
    select(0);
    EXPECT_TRUE(enabled("按钮40"));
    click(page.get(), "按钮42");
    EXPECT_EQ(page->taskModel().size(), 0);
    EXPECT_FALSE(enabled("按钮40"));
    EXPECT_FALSE(enabled("按钮41"));
}

TEST_F(WebSearchPageTest, SelectingARowShowsItsSlotsListOnly)
{
    page->show();
    select(1);
    // Row 1's results show in slot 2's list and counter, and slot 1's are hidden.
    EXPECT_FALSE(child<QTableView>(page.get(), "超级列表框2")->isVisible());
    EXPECT_TRUE(child<QTableView>(page.get(), "超级列表框3")->isVisible());
    EXPECT_TRUE(child<QLabel>(page.get(), "搜索数1")->isVisible());
    EXPECT_FALSE(child<QLabel>(page.get(), "搜索数")->isVisible());
    // Modify opens the editor on the selected task; its name cannot change.
    whenModalOpens([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("修改任务"));
        auto* name = child<QLineEdit>(dialog, "编辑框5");
        EXPECT_FALSE(name->isEnabled());
        // Locked, on dark red, and still readable.
        const QPalette& colours = name->palette();
        EXPECT_EQ(colours.color(QPalette::Disabled, QPalette::Base), QColor(128, 0, 0));
        // Text against the dark red must keep a contrast of at least 4.5 to 1.
        EXPECT_GE(contrastRatio(colours.color(QPalette::Disabled, QPalette::Text),
                                colours.color(QPalette::Disabled, QPalette::Base)),
                  4.5);
        EXPECT_EQ(child<QPlainTextEdit>(dialog, "编辑框1")->toPlainText(), QStringLiteral("上海"));
        // Changing the threads to 7 must reach both the model and the database.
        child<QLineEdit>(dialog, "编辑框6")->setText(QStringLiteral("7"));
        click(dialog, "按钮1");
    });
    click(page.get(), "按钮30");
    EXPECT_EQ(page->taskModel().task(1).threads, "7");
    EXPECT_EQ(page->taskModel().task(1).name, "关键字");
    Database db = openDataMdb(ProgramDir(dir.path()));
    EXPECT_EQ((*loadSearchTasks(db))[1].threads, "7");
}

TEST_F(WebSearchPageTest, GeneralTaskShowsALinePerEngineAndNeedsAnEngineThatAnswers)
{
    page->show();
    auto* lines = child<QTableView>(page.get(), "引擎状态");
    auto* results = child<QTableView>(page.get(), "超级列表框3");
    select(1);
    // The engine lines stay hidden until a keyword task has walked.
    EXPECT_FALSE(lines->isVisible()); // nothing walked yet
    const int fullHeight = results->height();
    click(page.get(), "按钮40");
    ASSERT_TRUE(waitUntil([&] { return status(1) == "完成"; }));
    page->refreshResults();
    EXPECT_TRUE(lines->isVisible());
    EXPECT_LT(results->height(), fullHeight); // the lines take the foot of the result area
    // In a larger window both take the width, and the results the height above the lines.
    const QRect designLines = lines->geometry();
    const QSize designSize = page->size();
    // Grown by 200 × 100 from the design size: the lines move down 100 and widen by 200, and the
    // 712-wide results widen by 200 too.
    page->resize(kPageDesignSize + QSize(200, 100));
    QApplication::processEvents();
    EXPECT_EQ(lines->geometry(), designLines.translated(0, 100).adjusted(0, 0, 200, 0));
    EXPECT_EQ(results->width(), 712 + 200);
    EXPECT_LT(results->geometry().bottom(), lines->y());
    EXPECT_GT(results->height(), fullHeight - designLines.height());
    // Restored so the later height checks compare with fullHeight at the design size.
    page->resize(designSize);
    QApplication::processEvents();
    const EngineStatusModel& model = page->engineModel();
    ASSERT_EQ(model.rowCount(), 4);
    // Row 0 names the first engine of the classic settings.
    EXPECT_EQ(model.index(0, EngineStatusModel::Name).data().toString(),
              QStringLiteral("百度（经典）"));
    // The last engine walked its two result pages and reached the end of its results.
    EXPECT_EQ(model.index(3, EngineStatusModel::Pages).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(model.index(3, EngineStatusModel::State).data().toString(),
              QStringLiteral("已到结果末页"));
    select(0); // a site task walks no engine
    EXPECT_FALSE(lines->isVisible());
    EXPECT_EQ(results->height(), fullHeight);

    // Every engine turned off: the task says so instead of starting.
    dir.write("engines.ini", "[关]\n启用=0\n地址=http://127.0.0.1:1/?q={关键词}\n");
    select(1);
    // Starting with the rewritten settings ends at once as 完成 with a message, and no run begins.
    click(page.get(), "按钮40");
    EXPECT_EQ(status(1), "完成");
    ASSERT_FALSE(fakes.messages.shown.empty());
    EXPECT_TRUE(fakes.messages.texts().back().starts_with("没有可用的搜索引擎"));

    // An engine that cannot be reached is the network's doing, not "no numbers".
    dir.write("engines.ini", "[断]\n地址=http://127.0.0.1:1/?q={关键词}&p={页值}\n"
                             "结果=//a/@href\n间隔秒=0\n");
    // Started again with only the unreachable engine, which has a results rule and no interval;
    // the run still ends, and the message speaks of the lost connection.
    click(page.get(), "按钮40");
    ASSERT_TRUE(waitUntil(
        [&] { return fakes.messages.texts().back().find("无法连接网站") != std::string::npos; }));
    // The run ends as 完成, and the engine line then reads 无法连接.
    EXPECT_EQ(status(1), "完成");
    page->refreshResults();
    EXPECT_EQ(model.index(0, EngineStatusModel::State).data().toString(),
              QStringLiteral("无法连接"));

    // The engines' window opens from the page.
    bool opened = false;
    whenModalOpens([&](QWidget* dialog) {
        opened = dialog->windowTitle() == QStringLiteral("搜索引擎");
        click(dialog, "关闭");
    });
    click(page.get(), "搜索引擎按钮");
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace qorvane
