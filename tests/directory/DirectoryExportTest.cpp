#include <gtest/gtest.h>

#include "base/NullProgress.h"
#include "directory/DirectorySearch.h"
#include "directory/WorkbookReader.h"
#include "support/FakePrompts.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using Texts = std::vector<std::string>;
using Outcome = DirectorySearch::ExportOutcome;

class DirectoryExportTest : public testing::Test {
protected:
    DirectoryExportTest()
    {
        DirectoryTask task;
        task.name = "t";
        task.collect = "5";
        task.done = "2";
        task.progress = "40%";
        search.addTask(task);
        search.addTask(task);
    }

    DirectorySearch::ExportResult exportSlot(int number, std::optional<std::size_t> selected)
    {
        return search.exportRecords(number, selected, fakes.messages, fakes.files, progress,
                                    dir.path().string());
    }

    test::TempDir dir;
    test::FakePrompts fakes;
    NullProgress progress;
    DirectorySearch search{ProgramDir(dir.path()), DirectoryHosts()};
};

TEST_F(DirectoryExportTest, EveryRecordWrittenAndTheCountersReset)
{
    // A single quote once made its record vanish from the workbook while the export reported
    // success.
    const CompanyRecord quoted{"O'Brien's \"贸易\", 有限",
                               "李娜",
                               "女士",
                               "经理",
                               "13588889999",
                               "021-1",
                               "021-2",
                               "上海市'浦东'",
                               "201203"};
    search.slot(1).records().append(CompanyRecord{"甲", "", "", "", "", "", "", "", ""});
    search.slot(1).records().append(quoted);
    fakes.files.nextPaths.push_back({dir.file("report").string()});
    const auto result = exportSlot(1, 0);
    EXPECT_EQ(result.outcome, Outcome::Exported);
    EXPECT_EQ(result.file, dir.file("report.xls").string());
    EXPECT_EQ(fakes.messages.texts(), Texts{"成功导出！！！"});
    ASSERT_EQ(fakes.files.filtersAsked.size(), 1u);
    EXPECT_EQ(fakes.files.filtersAsked[0][0].description, "Excel文件");
    EXPECT_EQ(fakes.files.filtersAsked[0][0].patterns, "*.xls");

    const auto sheets = test::readXls(dir.file("report.xls"));
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    EXPECT_EQ(sheets[0].rows[0], (Texts{"序号", "公司名称", "联系人", "性别", "职务", "手机",
                                        "电话", "传真", "地址", "邮编"}));
    EXPECT_EQ(sheets[0].rows[2],
              (Texts{"2", "O'Brien's \"贸易\", 有限", "李娜", "女士", "经理", "13588889999",
                     "021-1", "021-2", "上海市'浦东'", "201203"}));

    // The counters of the selected task go back to "0"; the list keeps its rows.
    EXPECT_EQ(search.tasks().cell(0, DirectoryTask::Done), "0");
    EXPECT_EQ(search.tasks().cell(0, DirectoryTask::Progress), "0");
    EXPECT_EQ(search.slot(1).records().size(), 2u);

    // An .xlsx name writes an xlsx workbook.
    fakes.files.nextPaths.push_back({dir.file("report.xlsx").string()});
    EXPECT_EQ(exportSlot(1, 0).outcome, Outcome::Exported);
    EXPECT_EQ(test::readXlsx(dir.file("report.xlsx"))[0].rows[2][1], "O'Brien's \"贸易\", 有限");
}

TEST_F(DirectoryExportTest, RefusalsAndFailures)
{
    EXPECT_EQ(exportSlot(2, 1).outcome, Outcome::NoData);
    search.slot(2).records().append(CompanyRecord{"甲", "", "", "", "", "", "", "", ""});

    // Cancelled: nothing written, counters unchanged.
    EXPECT_EQ(exportSlot(2, 1).outcome, Outcome::Cancelled);

    // A running task: the question; No leaves it running.
    search.tasks().setCell(1, DirectoryTask::Status, kStatusSearching);
    fakes.messages.answerNext(MessageAnswer::No);
    EXPECT_EQ(exportSlot(2, 1).outcome, Outcome::Declined);
    EXPECT_EQ(search.tasks().cell(1, DirectoryTask::Status), "搜索中");

    // Yes stops it first; a failed write keeps the counters.
    fakes.files.nextPaths.push_back({dir.file("missing/out.xls").string()});
    const auto result = exportSlot(2, 1);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.stoppedTask);
    EXPECT_EQ(search.tasks().cell(1, DirectoryTask::Status), "停止");
    EXPECT_EQ(search.tasks().cell(1, DirectoryTask::Done), "2");

    EXPECT_EQ(fakes.messages.texts(),
              (Texts{"没有要导出的数据！！！", "任务正在运行中，确定要导出数据吗？！！",
                     "任务正在运行中，确定要导出数据吗？！！", "导出失败，请重试！！！"}));
    EXPECT_EQ(fakes.messages.shown[1].icon, MessageIcon::Question);
    EXPECT_EQ(fakes.messages.shown[1].title, "询问：");
    EXPECT_EQ(fakes.messages.shown[1].buttons, MessageButtons::YesNo);
}

// A start empties the records: while they are written it is refused, and an export whose
// records were emptied meanwhile fails instead of writing rows of serial numbers only.
TEST_F(DirectoryExportTest, NoStartWhileTheRecordsAreWrittenAndAClearFailsTheExport)
{
    for (int i = 0; i < 3; ++i)
        search.slot(1).records().append(CompanyRecord{"甲", "", "", "", "", "", "", "", ""});
    fakes.files.nextPaths.push_back({dir.file("report").string()});
    DirectorySearch::ExportResult result;
    const auto job =
        search.prepareExport(1, 0, fakes.messages, fakes.files, dir.path().string(), result);
    ASSERT_TRUE(job);
    EXPECT_TRUE(search.exporting(1));
    EXPECT_FALSE(search.exporting(2));
    EXPECT_FALSE(search.start(0, fakes.messages));
    EXPECT_EQ(fakes.messages.texts(), Texts{"该任务的数据正在导出，请导出完成后再开始！"});
    EXPECT_EQ(search.tasks().cell(0, DirectoryTask::Status), "停止");
    EXPECT_EQ(search.slot(1).records().size(), 3u);

    // Emptied and filled again (a new run's records): the export fails and writes nothing.
    search.slot(1).records().clear();
    for (int i = 0; i < 3; ++i)
        search.slot(1).records().append(CompanyRecord{"乙", "", "", "", "", "", "", "", ""});
    EXPECT_FALSE(search.writeExport(*job, progress));
    search.finishExport(*job, false, fakes.messages, result);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(fakes.messages.texts().back(), "导出失败，请重试！！！");
    EXPECT_FALSE(std::filesystem::exists(dir.file("report.xls")));
    EXPECT_EQ(search.tasks().cell(0, DirectoryTask::Done), "2");
    EXPECT_FALSE(search.exporting(1));

    // Fewer records than the job counted: no row of serial numbers only either.
    fakes.files.nextPaths.push_back({dir.file("report").string()});
    const auto shorter =
        search.prepareExport(1, 0, fakes.messages, fakes.files, dir.path().string(), result);
    ASSERT_TRUE(shorter);
    DirectorySearch::ExportJob more = *shorter;
    more.records = 4;
    EXPECT_FALSE(search.writeExport(more, progress));
    EXPECT_TRUE(search.writeExport(*shorter, progress));
    search.finishExport(*shorter, true, fakes.messages, result);
    EXPECT_EQ(test::readXls(dir.file("report.xls"))[0].rows.size(), 4u);
}

} // namespace
} // namespace qorvane
