/*
 * Drives the number-generation page through its own widgets, with prompts, messages and file
 * choices answered by the fixture's fakes over a temporary program folder. A test clicks buttons
 * by object name and answers each modal window through a whenModalOpens callback registered before
 * the click that opens it. Generation and export run on workers, so tests wait on isGenerating or
 * isBusy before reading the list view, the count label, the progress bar and which buttons are
 * enabled. Expected lists are built from numbersOf and concat, so whole segments are compared in
 * order.
 */
#include "generation/ui/GenerationPage.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QValidator>

#include "generation/GenerationFixture.h"
#include "processing/ui/ExportGroup.h"

namespace qorvane {
namespace {

using namespace test;
using Texts = std::vector<std::string>;

// Appends the four-digit suffixes 0000 to 9999 to the segment; "%04d" into five bytes always fits
// because i stays below 10000, so i = 7 turns "1390000" into "13900000007".
Texts numbersOf(const std::string& segment)
{
    Texts numbers;
    for (int i = 0; i < 10000; ++i) {
        char suffix[5];
        std::snprintf(suffix, sizeof suffix, "%04d", i);
        numbers.push_back(segment + suffix);
    }
    return numbers;
}

// Joins the parts in the order given and keeps duplicates, so a segment generated twice is
// expected as two full runs of its numbers.
Texts concat(std::initializer_list<Texts> parts)
{
    Texts all;
    for (const Texts& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The page is a member of the derived class, so the fixture's dir, fakes and context are all built
// before the page that is given the context.
class GenerationPageTest : public GenerationFixture {
protected:
    GenerationPageTest()
        : page(context, nullptr)
    {
        // Shows the page and handles pending events before a test starts clicking its children.
        page.show();
        QApplication::processEvents();
    }

    // Reads the texts of 列表框4 through the fixture's shown, which treats the view's model as a
    // NumberListModel.
    Texts generated() { return shown(child<QAbstractItemView>(&page, "列表框4")); }
    QString countLabel() { return child<QLabel>(&page, "标签14")->text(); }
    QProgressBar* progressBar() { return child<QProgressBar>(&page, "进度条4"); }

    /// Clicks `输入段号` and types `typed` into each opening of the window, confirming each
    /// time; then cancels with `取消` and reports whether the window was still open.
    bool typeSegments(std::vector<QString> typed)
    {
        // Written inside the callback, which runs while the window is open during the click on
        // 按钮31, so it holds its final value once that click returns.
        bool stayedOpen = false;
        // Each text replaces the box's content before 确定 is clicked. A refused text leaves the
        // window open for the next try, and an accepted one closes it, so callers put the accepted
        // text last.
        whenModalOpens([&, typed](QWidget* window) {
            auto* edit = child<QLineEdit>(window, "编辑框1");
            for (const QString& t : typed) {
                edit->clear();
                QTest::keyClicks(edit, t);
                click(window, "按钮1");
            }
            // With an empty list nothing is typed, the window is still open, and it is cancelled
            // with 取消, which makes the call return true.
            stayedOpen = window->isVisible();
            if (stayedOpen)
                click(window, "按钮2");
        });
        click(&page, "按钮31");
        return stayedOpen;
    }

    void waitForGeneration()
    {
        // ASSERT ends the test if the worker does not finish in time; inside a void helper the
        // test body still goes on unless it checks for failure.
        ASSERT_TRUE(waitUntil([&] { return !page.isGenerating(); }));
    }

    /// Opens the picker, chooses `region` under `radio`, selects `rows` and inserts.
    void pick(const char* region, const char* radio, std::initializer_list<int> rows)
    {
        // Captures by value because the callback runs later, during the click on 按钮32. The radio
        // button filters the listed segments, and the rows are clicked with Ctrl held.
        whenModalOpens([=](QWidget* picker) {
            chooseRegion(picker, region);
            press(picker, radio);
            selectRows(picker, rows);
            click(picker, "按钮1");
        });
        click(&page, "按钮32");
    }

    GenerationPage page;
};

TEST_F(GenerationPageTest, HasTheDesignedControls)
{
    EXPECT_EQ(page.objectName(), QStringLiteral("生成手机号码"));
    struct Control {
        const char* name;
        QRect geometry;
        const char* caption;
    };
    const Control controls[] = {
        {"按钮31", {24, 16, 80, 24}, "输入段号"},
        {"按钮32", {136, 16, 80, 24}, "导入段号"},
        {"按钮44", {256, 16, 80, 24}, "清空"},
        {"列表框4", {6, 46, 720, 240}, nullptr},
        {"标签14", {6, 286, 480, 16}, "当前原始号码框内有0个手机号码"},
        {"进度条4", {6, 310, 648, 32}, nullptr},
        {"停止生成", {662, 310, 64, 32}, "停止"},
        {"分组框2", {6, 352, 720, 56}, "导出号码"},
        {"按钮33", {24, 24, 80, 20}, "按号码段导出"},
        {"按钮34", {128, 24, 96, 20}, "按重复次数导出"},
        {"按钮35", {248, 24, 96, 20}, "按地区分类导出"},
        {"按钮36", {376, 24, 80, 20}, "按运营商导出"},
        {"按钮37", {480, 24, 80, 20}, "分类导出号码"},
        {"按钮38", {584, 24, 80, 20}, "导出全部号码"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        // Geometry is checked for every control; captions only where one is given.
        QWidget* w = child(&page, c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geometry);
        if (!c.caption)
            continue;
        EXPECT_EQ(captionOf(w), QString::fromUtf8(c.caption));
    }
    // The export buttons are children of 分组框2, so their geometry above is relative to the group,
    // which is why a y of 24 lies inside it.
    for (const char* button : {"按钮33", "按钮34", "按钮35", "按钮36", "按钮37", "按钮38"})
        EXPECT_EQ(child(&page, button)->parent(), child(&page, "分组框2")) << button;

    // The input window.
    whenModalOpens([](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("手工书写要导入的号码段"));
        EXPECT_EQ(window->size(), QSize(256, 198));
        const Control controls[] = {
            {"标签1", {16, 16, 96, 32}, "导入号段："},
            {"编辑框1", {56, 56, 152, 24}, nullptr},
            {"标签2", {64, 88, 216, 24}, "七位数，不包含最后四位"},
            {"按钮1", {48, 128, 64, 24}, "确定"},
            {"按钮2", {144, 128, 64, 24}, "取消"},
        };
        for (const Control& c : controls) {
            QWidget* w = child(window, c.name);
            ASSERT_NE(w, nullptr) << c.name;
            EXPECT_EQ(w->geometry(), c.geometry) << c.name;
        }
        EXPECT_EQ(child<QPushButton>(window, "按钮1")->text(), QStringLiteral("确定"));
        EXPECT_EQ(child<QLabel>(window, "标签2")->text(), QStringLiteral("七位数，不包含最后四位"));
        // At most seven characters, digits only.
        auto* edit = child<QLineEdit>(window, "编辑框1");
        // Letters and the dash are refused, and the seven-character limit drops 1234, leaving
        // "1390000".
        QTest::keyClicks(edit, QStringLiteral("1a3-900001234"));
        EXPECT_EQ(edit->text(), QStringLiteral("1390000"));
        QString fullWidth = QStringLiteral("１");
        int at = 0;
        // A full-width digit is not accepted even though it reads as 1.
        EXPECT_EQ(edit->validator()->validate(fullWidth, at), QValidator::Invalid);
        click(window, "按钮2");
    });
    click(&page, "按钮31");
    // Cancelling the input window starts no generation.
    EXPECT_FALSE(page.isGenerating());
    EXPECT_TRUE(generated().empty());
}

TEST_F(GenerationPageTest, TypedSegmentGivesItsTenThousandNumbers)
{
    // Six digits and an empty box are refused with the window left open for correction.
    EXPECT_FALSE(typeSegments({QStringLiteral("139000"), QString(), QStringLiteral("1390000")}));
    // The refusals come in the order typed, six digits first and then the empty box; the third
    // text is accepted and closes the window.
    EXPECT_EQ(fakes.messages.texts(), (Texts{"请输入7位数！", "请输入号码段！"}));
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(fakes.messages.shown[1].icon, MessageIcon::Information);

    // The numbers are made on a worker: the page's buttons wait until they are in.
    EXPECT_TRUE(page.isGenerating());
    // Right after the click the worker is still running: input buttons and export buttons are both
    // greyed, and the bar's maximum is one segment's 10,000.
    EXPECT_FALSE(child(&page, "按钮31")->isEnabled());
    EXPECT_FALSE(child(&page, "按钮38")->isEnabled());
    EXPECT_EQ(progressBar()->maximum(), 10000);
    waitForGeneration();

    const Texts numbers = generated();
    ASSERT_EQ(numbers.size(), 10000u);
    EXPECT_EQ(numbers.front(), "13900000000");
    EXPECT_EQ(numbers.back(), "13900009999");
    EXPECT_EQ(numbers, numbersOf("1390000"));
    EXPECT_EQ(countLabel(), QStringLiteral("当前原始号码框内有10000个手机号码"));
    // The progress bar goes back to 0 once the numbers are in.
    EXPECT_EQ(progressBar()->value(), 0);
    EXPECT_TRUE(child(&page, "按钮31")->isEnabled());
    EXPECT_TRUE(child(&page, "按钮38")->isEnabled());

    // The same segment again: every number twice, the list never sorted.
    typeSegments({QStringLiteral("1390000")});
    // Appending repeats the whole segment after the first run instead of merging the numbers into
    // it.
    waitForGeneration();
    EXPECT_EQ(generated(), concat({numbersOf("1390000"), numbersOf("1390000")}));
    EXPECT_EQ(countLabel(), QStringLiteral("当前原始号码框内有20000个手机号码"));

    // 按钮44 (清空) empties the list and resets the count label at once, with no worker involved.
    click(&page, "按钮44");
    EXPECT_TRUE(generated().empty());
    EXPECT_EQ(countLabel(), QStringLiteral("当前原始号码框内有0个手机号码"));
}

TEST_F(GenerationPageTest, PickTooLargeForTheMemoryIsRefusedUpFront)
{
    // 10,000 numbers ask for 80,000 bytes and the chunks on their way 48,000,000; three quarters
    // of the available memory may be used.
    std::uint64_t available = 64'200'000;
    // The probe captures available by reference, so later changes to it are what the page sees.
    // One segment asks 80,000 + 48,000,000 = 48,080,000 bytes, and three quarters of 64,200,000 is
    // 48,150,000, so it fits.
    page.setMemoryProbe([&] { return std::optional<std::uint64_t>(available); });
    typeSegments({QStringLiteral("1390000")});
    waitForGeneration();
    EXPECT_EQ(generated().size(), 10000u);

    // Appending asks no more: the list grows in place.
    typeSegments({QStringLiteral("1390001")});
    // The second segment fits as well: only the numbers to be added are counted, not the 10,000
    // already listed.
    waitForGeneration();
    EXPECT_EQ(generated().size(), 20000u);

    // Three quarters of 64,000,000 is 48,000,000, less than the 48,080,000 asked, so the next
    // request is refused.
    available = 64'000'000;
    typeSegments({QStringLiteral("1390002")});
    // The refusal comes before any worker starts. The message shows 48,080,000 bytes as 46MB and
    // 64,000,000 as 62MB.
    EXPECT_FALSE(page.isGenerating());
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(fakes.messages.shown[0].text,
              "号码段太多，无法生成：1个号码段共10000个号码，约需46MB内存，本机现在只有62MB可用。"
              "请少选一些号码段，或先导出并清空列表。");
    EXPECT_EQ(generated().size(), 20000u);
    EXPECT_EQ(countLabel(), QStringLiteral("当前原始号码框内有20000个手机号码"));
    EXPECT_TRUE(child(&page, "按钮31")->isEnabled());
}

TEST_F(GenerationPageTest, StopEndsALongGenerationAndLeavesTheListAsItWas)
{
    typeSegments({QStringLiteral("1390000")});
    // The first 10,000 numbers are there so the stop can be seen to leave them untouched.
    waitForGeneration();
    // 2,000 segments of 广州: twenty chunks of a million numbers.
    createDatabase(
        dir.file("data.mdb"),
        {kCreateClassificationTable,
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
         "INSERT INTO 手机分类 SELECT CAST(1380000 + i AS TEXT), '广东省广州市', '移动' "
         "FROM n"});
    // The recursive insert makes segments 1380000 to 1381999, and selecting the whole list picks
    // all 2,000 of them: 20,000,000 numbers.
    whenModalOpens([](QWidget* picker) {
        chooseRegion(picker, "广州");
        child<QAbstractItemView>(picker, "列表框1")->selectAll();
        click(picker, "按钮1");
    });
    click(&page, "按钮32");
    ASSERT_TRUE(page.isGenerating());
    EXPECT_EQ(progressBar()->maximum(), 20'000'000);
    auto* stop = child<QPushButton>(&page, "停止生成");
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(child(&page, "按钮31")->isEnabled());

    // The first chunks join the list as they come; the worker waits for the rest to be taken.
    ASSERT_TRUE(waitUntil([&] { return page.model()->list().size() > 10000; }));
    // Stops only once the list holds more than the first 10,000, so at least one chunk has already
    // joined it.
    QTest::mouseClick(stop, Qt::LeftButton);
    waitForGeneration();

    // The stop takes back the chunks already joined, not just the ones still waiting.
    EXPECT_EQ(generated(), numbersOf("1390000"));
    EXPECT_EQ(countLabel(), QStringLiteral("当前原始号码框内有10000个手机号码"));
    EXPECT_EQ(progressBar()->value(), 0);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(child(&page, "按钮31")->isEnabled());
    EXPECT_TRUE(fakes.messages.shown.empty()); // a stop asked for is no error
    // The room the stopped numbers took is given back.
    EXPECT_LT(page.model()->list().memoryUsage(), 200'000u);
}

TEST_F(GenerationPageTest, CancelledInputGeneratesNothing)
{
    // 取消 is clicked before anything is typed.
    EXPECT_TRUE(typeSegments({})); // 取消 at once
    whenModalOpens([](QWidget* window) {
        QTest::keyClicks(child<QLineEdit>(window, "编辑框1"), QStringLiteral("1390000"));
        window->close(); // the close box
    });
    // The window is shut with its close box after a valid segment was typed; that still counts as
    // a cancel.
    click(&page, "按钮31");
    EXPECT_FALSE(page.isGenerating());
    EXPECT_TRUE(generated().empty());
    EXPECT_TRUE(fakes.messages.shown.empty());
}

TEST_F(GenerationPageTest, PickedSegmentsArriveInListOrder)
{
    // Without writeDatabase the program folder has add.dat but no data.mdb.
    writeDatabase();
    // 深圳 under 移动号码 lists 1380005, 1390000, 1500003; all three are picked, clicked from
    // the bottom up.
    pick("深圳", "单选框2", {2, 0, 1});
    EXPECT_TRUE(page.isGenerating());
    // Three segments give a maximum of 3 × 10,000.
    EXPECT_EQ(progressBar()->maximum(), 30000);
    waitForGeneration();
    EXPECT_EQ(generated(),
              concat({numbersOf("1380005"), numbersOf("1390000"), numbersOf("1500003")}));
    EXPECT_EQ(countLabel(), QStringLiteral("当前原始号码框内有30000个手机号码"));
    EXPECT_EQ(progressBar()->value(), 0);

    // Cancelling the picker after an earlier pick adds nothing.
    whenModalOpens([](QWidget* picker) {
        chooseRegion(picker, "广州");
        selectRows(picker, {0});
        // A row is selected and then 按钮2 cancels the picker.
        click(picker, "按钮2");
    });
    click(&page, "按钮32");
    EXPECT_FALSE(page.isGenerating());
    EXPECT_EQ(generated().size(), 30000u);

    // A city of another province after the earlier numbers.
    pick("北京", "单选框1", {0});
    waitForGeneration();
    const Texts numbers = generated();
    ASSERT_EQ(numbers.size(), 40000u);
    // 北京 has only 1390005 in this database, so its first number lands at index 30,000, right after
    // the earlier numbers.
    EXPECT_EQ(numbers[30000], "13900050000");
    EXPECT_TRUE(fakes.messages.shown.empty());
}

TEST_F(GenerationPageTest, PickerWithoutDatabaseWarnsAndGeneratesNothing)
{
    whenModalOpens([](QWidget* picker) {
        // data.mdb is missing, so the picker warns that it cannot connect. 按钮1 with nothing listed
        // gives the second warning, and 按钮2 closes the picker.
        chooseRegion(picker, "深圳");
        click(picker, "按钮1");
        click(picker, "按钮2");
    });
    click(&page, "按钮32");
    EXPECT_EQ(fakes.messages.texts(),
              (Texts{"连接数据库失败！请检查数据库文件【data.mdb】", "请选择要插入的号码段！"}));
    EXPECT_FALSE(page.isGenerating());
    EXPECT_TRUE(generated().empty());
}

TEST_F(GenerationPageTest, ExportGroupWorksOnTheGeneratedListWithThisPagesWording)
{
    auto* exports = child<ExportGroup>(&page, "exportGroup");
    ASSERT_NE(exports, nullptr);
    // Queues the path the fake file dialog returns next, clicks the export button, and waits until
    // the group is idle.
    auto exportWith = [&](const char* button, const std::filesystem::path& path) {
        fakes.files.nextPaths.push_back({path.string()});
        click(&page, button);
        ASSERT_TRUE(waitUntil([&] { return !exports->isBusy(); }));
    };

    // On an empty list both buttons refuse, each with its own wording.
    click(&page, "按钮38");
    click(&page, "按钮34");
    EXPECT_EQ(fakes.messages.texts(), (Texts{"没有手机号数据！", "没有原始手机号！"}));
    fakes.messages.shown.clear();

    typeSegments({QStringLiteral("1390000")});
    waitForGeneration();
    typeSegments({QStringLiteral("1390000")});
    waitForGeneration();

    // 导出全部号码 writes the list and leaves it as it was.
    exportWith("按钮38", dir.file("all.txt"));
    EXPECT_EQ(fakes.messages.texts(), (Texts{"成功导出20000条手机号！"}));
    std::string all;
    for (const auto& n : concat({numbersOf("1390000"), numbersOf("1390000")}))
        all += n + "\r\n";
    // The file name gets the count added before the extension (all.txt becomes all_20000条.txt),
    // and lines end in CRLF.
    EXPECT_EQ(dir.read("all_20000条.txt"), all);
    EXPECT_EQ(generated().size(), 20000u);

    // 按重复次数导出 takes every number out, one file per repetition; the label follows.
    exportWith("按钮34", dir.file("rep.txt"));
    std::string once;
    for (const auto& n : numbersOf("1390000"))
        once += n + "\r";
    // Both repetition files hold the 10,000 numbers once each, with lines ending in a bare
    // carriage return.
    EXPECT_EQ(dir.read("rep_重复001_10000条.txt"), once);
    EXPECT_EQ(dir.read("rep_重复002_10000条.txt"), once);
    EXPECT_TRUE(generated().empty());
    EXPECT_EQ(countLabel(), QStringLiteral("当前原始号码框内有0个手机号码"));
    EXPECT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_TRUE(child(&page, "按钮31")->isEnabled());
}

// The export group greys the page but its 停止, which ends the export.
TEST_F(GenerationPageTest, StopStaysEnabledDuringAnExportAndEndsIt)
{
    typeSegments({QStringLiteral("1390000")});
    waitForGeneration();
    auto* exports = child<ExportGroup>(&page, "exportGroup");
    auto* stop = child<QPushButton>(&page, "停止生成");
    fakes.files.nextPaths.push_back({dir.file("rep.txt").string()});
    // The file is queued and the repetition export starts on the list of 10,000 numbers.
    click(&page, "按钮34");
    // The export runs until its result comes back through the event loop.
    ASSERT_TRUE(exports->isBusy());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(child(&page, "按钮31")->isEnabled());
    EXPECT_FALSE(child(&page, "按钮38")->isEnabled());
    // The stop may land before or after the file is written, so the checks below accept either
    // result.
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !exports->isBusy(); }));
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(child(&page, "按钮31")->isEnabled());

    // Whether the stop came before the file was finished or after, each number is either in
    // the list or in the file, and no temporary file is left.
    std::size_t written = 0;
    // Any file starting with rep must be the finished file; a partial or temporary one fails the
    // name check.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("rep"))
            continue;
        EXPECT_EQ(name, "rep_重复001_10000条.txt");
        written = 10000;
    }
    // Every number is accounted for exactly once, either still in the list or in the written file.
    EXPECT_EQ(generated().size() + written, 10000u);
    EXPECT_TRUE(fakes.messages.shown.empty());
}

TEST_F(GenerationPageTest, ShippedDataListsShenzhenMobileSegmentsAndFillsThePage)
{
    const std::filesystem::path data = QORVANE_GENERATED_DATA_DIR;
    if (!std::filesystem::exists(data / "data.mdb") || !std::filesystem::exists(data / "add.dat"))
        GTEST_SKIP() << "no generated data in " << data;
    std::filesystem::copy_file(data / "data.mdb", dir.file("data.mdb"));
    // The fixture has already written its own add.dat, so it is overwritten; data.mdb has no copy
    // yet.
    std::filesystem::copy_file(data / "add.dat", dir.file("add.dat"),
                               std::filesystem::copy_options::overwrite_existing);

    Texts listedThere;
    whenModalOpens([&](QWidget* picker) {
        auto* tree = child<QTreeWidget>(picker, "树型框1");
        const auto items =
            tree->findItems(QStringLiteral("深圳"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.front()->parent()->text(0), QStringLiteral("广东"));
        tree->setCurrentItem(items.front());
        press(picker, "单选框2");
        // The listing is read before the rows are clicked, so the expectation uses the first two
        // listed segments.
        listedThere = shown(child<QListView>(picker, "列表框1"));
        selectRows(picker, {0, 1});
        click(picker, "按钮1");
    });
    click(&page, "按钮32");
    ASSERT_GE(listedThere.size(), 2u);
    // The picker lists segments in sorted order.
    EXPECT_TRUE(std::is_sorted(listedThere.begin(), listedThere.end()));
    waitForGeneration();
    EXPECT_EQ(generated(), concat({numbersOf(listedThere[0]), numbersOf(listedThere[1])}));
    EXPECT_TRUE(fakes.messages.shown.empty());
}

} // namespace
} // namespace qorvane
