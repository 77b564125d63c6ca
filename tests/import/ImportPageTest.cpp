/*
 * Drives an ImportPage through its buttons, found by object name, with fake file dialogs,
 * clipboard and message boxes, then checks the list, the count label, the progress bar and which
 * buttons are enabled. The fixture builds a fresh page over a temporary program directory for each
 * test. Imports finish through the event loop, so the helpers wait until the page is no longer
 * busy before the list is read. Some tests rebuild the page from an ImportPageWork whose functions
 * throw or block, to check the error messages and stopping.
 */
#include "import/ui/ImportPage.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include <QLabel>
#include <QProgressBar>

#include "base/ErrorReport.h"
#include "base/ui/RowListView.h"
#include "numbers/NumberListModel.h"
#include "support/FakePrompts.h"
#include "support/GuiTest.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using namespace test;

const std::string kData = std::string(QORVANE_TEST_DATA) + "/import/";
// Buttons that must be disabled while an import runs and enabled again after it; the export and
// stop buttons are left out, since export stays usable during an import.
const char* const kBusyButtons[] = {"直接从剪切板提起", "从文本文件", "从Excel文件",
                                    "从Word文件",       "去除重复",   "从Access提起1"};

class ImportPageTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir and fakes exist before context takes the
    // program directory and the fake prompts, and context exists before the page that uses it.
    ImportPageTest()
        : context{ProgramDir(dir.path()), {}, fakes.prompts()}
    {
        page = std::make_unique<ImportPage>(context, nullptr);
        page->show();
    }

    /// Clicks a button and waits until the work it started has reached the list.
    void clickAndWait(const char* name)
    {
        child<QPushButton>(page.get(), name)->click();
        // Waits for both flags, since export work is tracked by isExporting rather than isBusy; a
        // failed ASSERT here only leaves this helper, and the calling test carries on.
        ASSERT_TRUE(waitUntil([&] { return !page->isBusy() && !page->isExporting(); }));
    }
    void importFile(const char* button, const std::string& path)
    {
        // Queues the path the next file dialog returns; with nothing queued the dialog counts as
        // cancelled, which the cancel cases below rely on.
        fakes.files.nextPaths.push_back({path});
        clickAndWait(button);
    }
    std::vector<std::string> items() const { return page->list().texts(); }
    QString label() { return child<QLabel>(page.get(), "标签1")->text(); }

    TempDir dir;
    FakePrompts fakes;
    AppContext context;
    std::unique_ptr<ImportPage> page;
};

TEST_F(ImportPageTest, ControlsAsDesigned)
{
    struct Control {
        const char* name;
        QRect geometry;
        const char* caption;
    };
    // Object names differ from captions, so each button is looked up by name and its caption
    // checked separately.
    const Control buttons[] = {
        {"直接从剪切板提起", {24, 8, 144, 24}, "直接从剪切板提取号码"},
        {"从文本文件", {208, 8, 144, 24}, "从文本文件提取"},
        {"从Excel文件", {384, 8, 144, 24}, "从Excel文件提取"},
        {"从Word文件", {560, 8, 144, 24}, "从Word文件提取"},
        {"去除重复", {24, 48, 144, 24}, "去除重复"},
        {"从Access提起1", {208, 48, 144, 24}, "清空号码"},
        {"导出全部导入号码", {468, 336, 108, 30}, "导出全部号码"},
        {"停止导入", {588, 336, 64, 30}, "停止"},
    };
    for (const auto& b : buttons) {
        auto* button = child<QPushButton>(page.get(), b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), b.geometry) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << b.name;
    }
    auto* view = child<RowListView>(page.get(), "显示导入号码");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(qobject_cast<NumberListModel*>(view->model()), nullptr);
    EXPECT_EQ(view->geometry(), QRect(22, 78, 688, 232));
    EXPECT_EQ(child(page.get(), "标签1")->geometry(), QRect(20, 310, 560, 24));
    EXPECT_EQ(label(), QStringLiteral("当前原始号码框内有0个手机号码"));
    EXPECT_EQ(child(page.get(), "进度条2")->geometry(), QRect(22, 342, 432, 24));
    // Stop is only enabled while an import is running.
    EXPECT_FALSE(child(page.get(), "停止导入")->isEnabled());
}

TEST_F(ImportPageTest, EverySourceAddsItsNumbersToOneList)
{
    const std::vector<std::string> five = {"13800138000", "15912345678", "18688889999",
                                           "13512345678", "13800138000"};
    // Two numbers separated by non-digit characters, so both must be picked out of the surrounding
    // text.
    fakes.clipboard.contents = "剪切板：13912345678/x15812345678";
    clickAndWait("直接从剪切板提起");
    EXPECT_EQ(items(), (std::vector<std::string>{"13912345678", "15812345678"}));
    EXPECT_EQ(label(), QStringLiteral("当前原始号码框内有2个手机号码"));

    importFile("从文本文件", kData + "numbers-utf16le.txt");
    importFile("从Excel文件", kData + "numbers.xls");
    importFile("从Excel文件", kData + "numbers.xlsx");
    importFile("从Word文件", kData + "numbers.doc");
    importFile("从Word文件", kData + "numbers.docx");
    std::vector<std::string> expected = {"13912345678", "15812345678"};
    // Each of the five files gives the same five numbers in file order, appended after the
    // clipboard's two: 2 + 5 × 5 = 27, the count the label must show.
    for (int i = 0; i < 5; ++i)
        expected.insert(expected.end(), five.begin(), five.end());
    EXPECT_EQ(items(), expected);
    EXPECT_EQ(label(), QStringLiteral("当前原始号码框内有27个手机号码"));
    EXPECT_TRUE(fakes.messages.shown.empty());

    // The dialogs keep their captions and also take the newer extensions.
    const auto& asked = fakes.files.filtersAsked;
    // One filter request per file dialog and none for the clipboard; entries 1 and 2 are both the
    // Excel dialog, and entry 3 is the first Word dialog.
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0][0].description, "文本文件");
    EXPECT_EQ(asked[0][0].patterns, "*.txt");
    EXPECT_EQ(asked[1][0].description, "Excel文件");
    EXPECT_EQ(asked[1][0].patterns, "*.xls;*.xlsx");
    EXPECT_EQ(asked[3][0].description, "Word文件");
    EXPECT_EQ(asked[3][0].patterns, "*.doc;*.docx");
}

TEST_F(ImportPageTest, BusyWhileImportingWithTheExportStillAvailable)
{
    fakes.files.nextPaths.push_back({kData + "numbers.xlsx"});
    // Clicks without waiting, so the busy state can be observed before the result arrives.
    child<QPushButton>(page.get(), "从Excel文件")->click();
    // The result arrives through the event loop, so the page is still busy here.
    EXPECT_TRUE(page->isBusy());
    for (const char* name : kBusyButtons)
        EXPECT_FALSE(child<QPushButton>(page.get(), name)->isEnabled()) << name;
    EXPECT_TRUE(child<QPushButton>(page.get(), "导出全部导入号码")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    for (const char* name : kBusyButtons)
        EXPECT_TRUE(child<QPushButton>(page.get(), name)->isEnabled()) << name;
    EXPECT_EQ(items().size(), 5u);
    // The progress bar goes back to zero once the import has finished.
    EXPECT_EQ(child<QProgressBar>(page.get(), "进度条2")->value(), 0);
}

TEST_F(ImportPageTest, AFileThatCannotBeReadChangesNothing)
{
    // The GBK text file still yields its five numbers; the two imports after it fail and must add
    // nothing.
    importFile("从文本文件", kData + "numbers-gbk.txt");
    dir.write("报表.xls", "13800138000 这不是工作簿");
    importFile("从Excel文件", dir.file("报表.xls").string());
    importFile("从Word文件", dir.file("missing.doc").string());
    EXPECT_EQ(items().size(), 5u);
    EXPECT_EQ(label(), QStringLiteral("当前原始号码框内有5个手机号码"));
    EXPECT_EQ(fakes.messages.texts(),
              (std::vector<std::string>{"文件“报表.xls”不是有效的Excel文件。",
                                        "无法打开文件“missing.doc”。"}));
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::Information);

    // Cancelled dialogs end silently; a source without numbers still refreshes the label.
    clickAndWait("从文本文件");
    EXPECT_EQ(fakes.messages.texts().size(), 2u);
    fakes.clipboard.contents = "没有号码";
    // This button empties the list, so the clipboard text without numbers leaves it empty while
    // the label is still refreshed to zero.
    clickAndWait("从Access提起1");
    clickAndWait("直接从剪切板提起");
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(label(), QStringLiteral("当前原始号码框内有0个手机号码"));
}

TEST_F(ImportPageTest, RemoveDuplicatesKeepsTheFirstCopies)
{
    clickAndWait("去除重复");
    EXPECT_EQ(fakes.messages.texts(), std::vector<std::string>{"没原始手机号！"});
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::Information);

    // The same file twice doubles the list; removing duplicates leaves the first copies.
    importFile("从文本文件", kData + "numbers-utf8.txt");
    // The file holds five numbers with one repeated, so two imports give 10 entries and only 4
    // distinct ones, kept in the order they first appeared.
    importFile("从文本文件", kData + "numbers-utf8.txt");
    EXPECT_EQ(items().size(), 10u);
    clickAndWait("去除重复");
    EXPECT_EQ(items(), (std::vector<std::string>{"13800138000", "15912345678", "18688889999",
                                                 "13512345678"}));
    EXPECT_EQ(label(), QStringLiteral("当前原始号码框内有4个手机号码"));

    clickAndWait("从Access提起1");
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(label(), QStringLiteral("当前原始号码框内有0个手机号码"));
}

TEST_F(ImportPageTest, ExportWritesEveryNumberOrSaysItCouldNot)
{
    clickAndWait("导出全部导入号码");
    EXPECT_EQ(fakes.messages.texts(), std::vector<std::string>{"没有数据要导出！"});
    // The empty-list message for export has no icon, unlike the Information icon used by
    // remove-duplicates.
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::None);

    // The four numbers from this workbook are what the export below must write.
    importFile("从Excel文件", kData + "cells.xlsx");
    // A name ending in ".TXT" is not ".txt": the extension is added.
    fakes.files.nextPaths.push_back({dir.file("导出.TXT").string()});
    clickAndWait("导出全部导入号码");
    // Each number is written on its own line ending in CRLF, the last line included.
    EXPECT_EQ(dir.read("导出.TXT.txt"),
              "13800000001\r\n13900000003\r\n15000000004\r\n18000000005\r\n");
    EXPECT_EQ(fakes.messages.texts().back(), "成功导出4条手机号！");

    // A file that cannot be written is reported, never counted as exported.
    const std::string unwritable = dir.file("no-such-folder/out.txt").string();
    fakes.files.nextPaths.push_back({unwritable});
    clickAndWait("导出全部导入号码");
    EXPECT_EQ(fakes.messages.texts().back(), "无法写入文件：" + unwritable);
    EXPECT_FALSE(std::filesystem::exists(unwritable));

    // Cancelled: nothing.
    const std::size_t shown = fakes.messages.texts().size();
    clickAndWait("导出全部导入号码");
    EXPECT_EQ(fakes.messages.texts().size(), shown);
}

TEST_F(ImportPageTest, AWorkerThatThrowsIsShownAndThePageCarriesOn)
{
    // Running out of memory in the scan, a full disk in the export: each reaches a message box
    // in the program-wide wording, the list keeps what it had and no export claims success.
    const std::system_error diskFull(std::make_error_code(std::errc::no_space_on_device), "写入");
    ImportPageWork work;
    work.importText = [](std::string_view, const RecognitionRule&, Progress&,
                         std::stop_token) -> ImportResult { throw std::bad_alloc(); };
    work.writeFile = [&](const std::filesystem::path&, const NumberList&) -> bool {
        throw diskFull;
    };
    // Assigning the new page destroys the fixture's page; only importText and writeFile are
    // replaced here.
    page = std::make_unique<ImportPage>(context, nullptr, std::move(work));
    page->show();
    // The file import is not replaced, so it still yields five numbers, which the size checks
    // below depend on.
    importFile("从文本文件", kData + "numbers-utf8.txt");

    fakes.clipboard.contents = "13912345678";
    clickAndWait("直接从剪切板提起");
    // The expected text comes from the same formatter the page uses, so the test follows its
    // wording.
    const std::string outOfMemory = formatRuntimeError({7, std::bad_alloc().what()});
    EXPECT_EQ(fakes.messages.texts(), std::vector<std::string>{outOfMemory});
    EXPECT_EQ(items().size(), 5u);
    EXPECT_EQ(label(), QStringLiteral("当前原始号码框内有5个手机号码"));
    for (const char* name : kBusyButtons)
        EXPECT_TRUE(child<QPushButton>(page.get(), name)->isEnabled()) << name;

    fakes.files.nextPaths.push_back({dir.file("导出.txt").string()});
    clickAndWait("导出全部导入号码");
    EXPECT_EQ(
        fakes.messages.texts(),
        (std::vector<std::string>{outOfMemory, formatRuntimeError({ENOSPC, diskFull.what()})}));
    EXPECT_TRUE(child<QPushButton>(page.get(), "导出全部导入号码")->isEnabled());
    EXPECT_EQ(child<QProgressBar>(page.get(), "进度条2")->value(), 0);

    // Nothing is left stuck: the next import works.
    importFile("从文本文件", kData + "numbers-utf8.txt");
    EXPECT_EQ(items().size(), 10u);
}

TEST_F(ImportPageTest, StopEndsAnImportAndLeavesTheListAsItWas)
{
    // An import that has found numbers and goes on until it is asked to stop.
    std::atomic<bool> reading{false};
    ImportPageWork work;
    work.importFile = [&](const std::filesystem::path&, ImportFormat, const RecognitionRule&,
                          Progress&, std::stop_token stop) {
        ImportResult result;
        // The worker has found numbers, but since the result ends as Stopped, the page must
        // discard them.
        result.numbers = NumberList{"13800138000", "13800138001"};
        reading = true;
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        // The predicate is always false, so this wait returns only when stop is requested through
        // the token; the mutex is local because nothing else waits on it.
        never.wait(lock, stop, [] { return false; }); // until the stop

        result.error = ImportError::Stopped;
        return result;
    };
    page = std::make_unique<ImportPage>(context, nullptr, std::move(work));
    page->show();
    fakes.clipboard.contents = "13912345678/15812345678";
    // The clipboard goes through importText, which is not replaced, so this import completes
    // normally.
    clickAndWait("直接从剪切板提起");
    const std::vector<std::string> before = items();
    ASSERT_EQ(before.size(), 2u);

    fakes.files.nextPaths.push_back({kData + "numbers-utf8.txt"});
    child<QPushButton>(page.get(), "从文本文件")->click();
    // Waits until the worker is blocked, so the stop reaches an import that is still running.
    ASSERT_TRUE(waitUntil([&] { return reading.load(); }));
    auto* stop = child<QPushButton>(page.get(), "停止导入");
    ASSERT_TRUE(stop->isEnabled());
    // A real mouse click rather than click(), going through the widget's event handling.
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));

    // The two numbers the worker held are not added: the list and the label match the state before
    // the import.
    EXPECT_EQ(items(), before);
    EXPECT_EQ(label(), QStringLiteral("当前原始号码框内有2个手机号码"));
    EXPECT_TRUE(fakes.messages.shown.empty()); // a stop asked for is no error
    EXPECT_FALSE(stop->isEnabled());
    for (const char* name : kBusyButtons)
        EXPECT_TRUE(child<QPushButton>(page.get(), name)->isEnabled()) << name;
}

} // namespace
} // namespace qorvane
