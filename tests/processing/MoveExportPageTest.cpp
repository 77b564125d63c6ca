/*
 * Drives the move buttons and the export group of ProcessingPage through its widgets. Each test
 * fills the two NumberListModels, queues answers for file dialogs and handlers for modal dialogs,
 * and clicks buttons by object name. It then checks the lists, the count labels, the files written
 * and the messages the fakes recorded. Moves and exports are still running after a click returns,
 * so clickAndWait polls both busy flags. The context uses the temporary folder as program folder,
 * and 130 and 186 as Unicom prefixes.
 */
#include <filesystem>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "db/DbFixture.h"
#include "numbers/NumberListModel.h"
#include "processing/ui/ExportGroup.h"
#include "processing/ui/MoveColumns.h"
#include "processing/ui/ProcessingPage.h"
#include "support/FakePrompts.h"
#include "support/GuiTest.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using namespace test;
using Texts = std::vector<std::string>;

/// The move buttons and the export group of the page "处理重复号码".
class MoveExportPageTest : public ::testing::Test {
protected:
    // context and page are built from dir and fakes, so those members must stay declared before
    // them.
    MoveExportPageTest()
        : context{ProgramDir(dir.path()), {}, fakes.prompts()}
        , page(context, nullptr)
    {
        // Set after the page exists and still used by the type move, so the page reads rules from
        // the context when a move runs.
        context.rules.prefixes(Carrier::Unicom) = {"130", "186"};
    }

    NumberListModel& original() { return page.listModel(ListSide::Original); }
    NumberListModel& target() { return page.listModel(ListSide::Target); }
    std::string label(const char* name) { return child<QLabel>(&page, name)->text().toStdString(); }

    /// Clicks a button and waits until the move or export it started has come back.
    void clickAndWait(const char* button)
    {
        auto* moves = page.findChild<MoveColumns*>();
        auto* exports = page.findChild<ExportGroup*>();
        click(&page, button);
        // A bound so that a broken page fails instead of hanging; not a timing check.
        EXPECT_TRUE(waitUntil([&] { return !moves->isBusy() && !exports->isBusy(); }));
    }

    TempDir dir;
    FakePrompts fakes;
    AppContext context;
    ProcessingPage page;
};

// Both buttons stop on an empty source list with a message naming that side, and open no dialog.
TEST_F(MoveExportPageTest, AnEmptySourceShowsItsMessageAndNoDialog)
{
    click(&page, "按钮2");
    click(&page, "按钮8");
    ASSERT_EQ(fakes.messages.shown.size(), 2u);
    EXPECT_EQ(fakes.messages.shown[0].text, "没有原始手机号码！请添加原始手机号码在移动！");
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(fakes.messages.shown[1].text, "没有目标手机号码！请添加目标手机号码在移动！");
}

// A one-digit 十一位 moves every original number ending in 8, duplicates included. They land at their
// ordered places because the target is in sorted mode, and both count labels follow.
TEST_F(MoveExportPageTest, DigitMoveDownIntoASortedTargetAndBack)
{
    original().setList(NumberList{"13900000008", "13800000001", "13800000008", "13900000008"});
    target().changeAll([](NumberList& l) {
        l.add("13850000000");
        l.setSortedMode(true);
    });
    whenModalOpens([](QWidget* dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "十一位"), QStringLiteral("8"));
        click(dialog, "按钮1");
    });
    clickAndWait("按钮2");
    EXPECT_EQ(original().list().texts(), (Texts{"13800000001"}));
    EXPECT_EQ(target().list().texts(),
              (Texts{"13800000008", "13850000000", "13900000008", "13900000008"}));
    EXPECT_EQ(label("标签6"), " 当前原始号码框内有1个手机号码");
    EXPECT_EQ(label("标签7"), " 当前目标号码框内有4个手机号码");

    // A cancelled dialog moves nothing; all numbers go back up.
    whenModalOpens([](QWidget* dialog) { dialog->close(); });
    // The first click opens the dialog and the handler closes it, so the four numbers stay. 按钮8
    // then moves all of them back, and the emptied target keeps sorted mode.
    clickAndWait("按钮4");
    EXPECT_EQ(target().list().size(), 4u);
    clickAndWait("按钮8");
    EXPECT_EQ(original().list().size(), 5u);
    EXPECT_TRUE(target().list().empty());
    EXPECT_TRUE(target().list().isSortedMode());
    EXPECT_EQ(label("标签7"), " 当前目标号码框内有0个手机号码");
}

// With Unicom chosen, the numbers beginning 130 and 186, the prefixes set in the fixture, move to
// the target.
TEST_F(MoveExportPageTest, TypeMoveTakesTheCarriersNumbers)
{
    original().setList(NumberList{"13012345678", "13912345678", "18612345678"});
    whenModalOpens([](QWidget* dialog) {
        child<QRadioButton>(dialog, "中国联通")->click();
        click(dialog, "按钮1");
    });
    clickAndWait("按钮5");
    EXPECT_EQ(target().list().texts(), (Texts{"13012345678", "18612345678"}));
    EXPECT_EQ(original().list().texts(), (Texts{"13912345678"}));
}

// After 单选框1, the original list is exported. A batch size of 5 with 选择框1 writes only the first
// batch, named from the chosen path plus _0001_5条, with CR LF endings, and only those five numbers
// leave the list.
TEST_F(MoveExportPageTest, ExportsTheChosenListAndSetsItsLabel)
{
    click(&page, "按钮24"); // the target list is chosen at creation, and it is empty
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].text, "没有目标手机号！");

    NumberList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.add("138000000" + std::to_string(10 + i));
    original().setList(twelve);
    child<QRadioButton>(&page, "单选框1")->click();
    fakes.files.nextPaths.push_back({(dir.path() / "out.txt").string()});
    whenModalOpens([](QWidget* dialog) {
        auto* size = child<QLineEdit>(dialog, "编辑框1");
        size->clear();
        QTest::keyClicks(size, QStringLiteral("5"));
        child<QCheckBox>(dialog, "选择框1")->click(); // the first batch only
        click(dialog, "按钮1");
    });
    clickAndWait("按钮25");
    EXPECT_EQ(dir.read("out_0001_5条.txt"),
              "13800000010\r\n13800000011\r\n13800000012\r\n13800000013\r\n13800000014\r\n");
    EXPECT_EQ(original().list().size(), 7u);
    EXPECT_EQ(label("标签6"), " 当前原始号码框内有7个手机号码");
    EXPECT_EQ(fakes.messages.shown.size(), 1u); // no message after a batch export
    EXPECT_TRUE(child<QAbstractButton>(&page, "按钮25")->isEnabled());

    // Mode 1: the list stays and the success message counts it.
    fakes.files.nextPaths.push_back({(dir.path() / "all").string()});
    // 按钮24 with the path "all" writes all_7条.txt, keeps the list and reports the count.
    clickAndWait("按钮24");
    EXPECT_EQ(fakes.messages.shown.back().text, "成功导出7条手机号！");
    EXPECT_TRUE(std::filesystem::exists(dir.file("all_7条.txt")));
}

// During an export every button of the page waits but 停止, which ends it: the files finished
// stay whole and their numbers leave the list, the file being written goes, and the list keeps
// every number not written.
TEST_F(MoveExportPageTest, StopEndsAnExportAndTheListKeepsEveryNumberNotWritten)
{
    constexpr long long kFirst = 13000000000;
    // Two million numbers in batches of ten allow 200000 files, far more than finish before the
    // stop.
    constexpr long long kNumbers = 2'000'000;
    constexpr long long kBatch = 10; // far more files than the test lets it write
    NumberList numbers;
    for (long long i = 0; i < kNumbers; ++i)
        numbers.add(std::to_string(kFirst + i));
    target().setList(std::move(numbers));
    const auto out = dir.file("out");
    std::filesystem::create_directory(out);
    fakes.files.nextPaths.push_back({(out / "n.txt").string()});
    whenModalOpens([](QWidget* dialog) {
        auto* size = child<QLineEdit>(dialog, "编辑框1");
        size->clear();
        QTest::keyClicks(size, QString::number(kBatch));
        click(dialog, "按钮1");
    });
    auto* exports = page.findChild<ExportGroup*>();
    auto* stop = child<QAbstractButton>(&page, "停止处理");
    click(&page, "按钮25");
    ASSERT_TRUE(exports->isBusy());
    EXPECT_TRUE(stop->isEnabled());
    // These buttons are disabled while the export runs, so no move or second export can change the
    // list under it.
    for (const char* button : {"按钮24", "按钮25", "按钮19", "按钮8", "按钮9"})
        EXPECT_FALSE(child<QAbstractButton>(&page, button)->isEnabled()) << button;

    // Stopped once a first file is finished.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            // Only names ending in 条.txt count as finished files, so a file still being written
            // does not end the wait.
            if (entry.path().string().ends_with("条.txt"))
                return true;
        }
        return false;
    }));
    click(&page, "停止处理");
    ASSERT_TRUE(waitUntil([&] { return !exports->isBusy(); }));
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(&page, "按钮25")->isEnabled());
    EXPECT_TRUE(fakes.messages.shown.empty()); // a stop asked for is no error

    // n_0001_10条.txt … n_000k_10条.txt, each whole; no other file, no temporary one.
    long long files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(name.starts_with("n_") && name.ends_with("_10条.txt")) << name;
        // The batch number is read from the digits between "n_" and the next underscore. Batch k
        // holds kFirst+(k-1)*10 to kFirst+(k-1)*10+9, so n_0002_10条.txt holds 13000000010 to
        // 13000000019.
        const long long batch = std::stoll(name.substr(2, name.find('_', 2) - 2));
        std::string expected;
        for (long long k = 0; k < kBatch; ++k)
            expected += std::to_string(kFirst + (batch - 1) * kBatch + k) + "\r\n";
        EXPECT_EQ(dir.read("out/" + name), expected) << name;
        ++files;
    }
    ASSERT_GT(files, 0);
    // Fewer than 200000 files shows the stop cut the export short.
    ASSERT_LT(files, kNumbers / kBatch);
    const NumberList& left = target().list();
    // The files written are the leading batches, so the list has lost exactly files*10 numbers
    // from its front and kept everything after them, up to the last number.
    ASSERT_EQ(static_cast<long long>(left.size()), kNumbers - files * kBatch);
    EXPECT_EQ(left.text(0), std::to_string(kFirst + files * kBatch));
    EXPECT_EQ(left.text(left.size() - 1), std::to_string(kFirst + kNumbers - 1));
    EXPECT_EQ(label("标签7"),
              QStringLiteral(" 当前目标号码框内有%1个手机号码").arg(left.size()).toStdString());
}

// 按钮28 puts first copies in file 001 and the repeated 13800000001 in file 002, ending each item
// with CR. A folder already holding file 002's name makes that write fail. File 001 is still
// written and its two numbers leave the list, the duplicate stays, and one warning names the file
// that failed.
TEST_F(MoveExportPageTest, AFailedExportKeepsTheNumbersAndNamesTheFile)
{
    target().setList(NumberList{"13800000001", "13800000001", "13900000002"});
    std::filesystem::create_directory(dir.file("out_重复002_1条.txt"));
    fakes.files.nextPaths.push_back({(dir.path() / "out.txt").string()});
    clickAndWait("按钮28");
    EXPECT_EQ(dir.read("out_重复001_2条.txt"), "13800000001\r13900000002\r");
    EXPECT_EQ(target().list().texts(), (Texts{"13800000001"}));
    EXPECT_EQ(label("标签7"), " 当前目标号码框内有1个手机号码");
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].title, "警告");
    EXPECT_NE(fakes.messages.shown[0].text.find("out_重复002_1条.txt"), std::string::npos);

    // A cancelled save dialog writes nothing and changes nothing.
    clickAndWait("按钮28");
    EXPECT_EQ(target().list().size(), 1u);
    EXPECT_EQ(fakes.messages.shown.size(), 1u);
}

// Without data.mdb in the program folder, the region export warns and the list keeps its number.
TEST_F(MoveExportPageTest, RegionExportWithoutTheDatabaseWarns)
{
    target().setList(NumberList{"13800000001"});
    fakes.files.nextPaths.push_back({(dir.path() / "out.txt").string()});
    clickAndWait("按钮27");
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].text, "连接数据库失败！请检查数据库文件【data.mdb】");
    EXPECT_EQ(fakes.messages.shown[0].title, "警告");
    EXPECT_EQ(target().list().size(), 1u);
}

// One number's region can be read, yet nothing is written: afterwards the folder holds only
// data.mdb, and both numbers stay.
TEST_F(MoveExportPageTest, RegionExportOfADamagedDatabaseWarnsAndWritesNothing)
{
    test::createDamagedClassification(dir.file("data.mdb"));
    // The first segment's region reads; the second lies past the damage.
    target().setList(NumberList{"13000001234", "13199991234"});
    fakes.files.nextPaths.push_back({(dir.path() / "out.txt").string()});
    clickAndWait("按钮27");
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].text, "连接数据库失败！请检查数据库文件【data.mdb】");
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(target().list().size(), 2u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
} // namespace qorvane
