/*
 * Tests exporting search results to a text file and the file-name rule behind it. The fixture
 * seeds three rows and gives `run()`, which calls `exportSearchResults` with those rows, two task
 * flags and a stop callback that counts into `stops`, plus fake prompts and progress. `choose`
 * queues the path the fake file dialog returns. The cases check the file's contents and that rows
 * are removed only on a successful write. They also check which message each refusal shows.
 */
#include "websearch/ResultExport.h"

#include <gtest/gtest.h>

#include "support/FakePrompts.h"
#include "support/TempDir.h"
#include "websearch/SearchResults.h"

namespace qorvane {
namespace {

class ResultExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first and third rows share a number, so the expected file shows that duplicates are
        // written once per row, not merged.
        results.append("13800000001", "http://a/1");
        results.append("13800000002", "http://a/2");
        results.append("13800000001", "http://a/3");
    }

    // The lambda is the export's way to stop a running task; counting its calls in `stops` shows
    // whether the export stopped the task before writing.
    ExportOutcome run(bool haveTask = true, bool running = false)
    {
        Prompts prompts = fake.prompts();
        return exportSearchResults({results, haveTask, running, [this] { ++stops; }}, prompts,
                                   progress);
    }

    // With nothing queued, the fake dialog returns no path, which the export treats as a cancel,
    // as the first call in `RefusalsAndCancelKeepTheRows` shows.
    void choose(const std::string& path) { fake.files.nextPaths.push_back({path}); }

    SearchResults results;
    test::FakePrompts fake;
    test::FakeProgress progress;
    test::TempDir dir;
    int stops = 0;
};

TEST_F(ResultExportTest, WritesTheNumbersInRowOrderAndEmptiesTheList)
{
    choose(dir.file("out").string());
    EXPECT_EQ(run(), ExportOutcome::Written);
    // The chosen path had no ".txt", so the file read back is "out.txt". Every row, the last
    // included, ends in CRLF, in append order.
    EXPECT_EQ(dir.read("out.txt"), "13800000001\r\n13800000002\r\n13800000001\r\n");
    EXPECT_EQ(results.size(), 0u);
    EXPECT_TRUE(fake.messages.shown.empty());
    EXPECT_EQ(progress.maximum, 3);
    EXPECT_EQ(fake.files.filtersAsked.at(0).at(0).patterns, "*.txt");
}

TEST_F(ResultExportTest, FileNamesGetTxtUnlessTheyEndWithIt)
{
    EXPECT_EQ(exportFileName("a"), "a.txt");
    EXPECT_EQ(exportFileName("a.txt"), "a.txt");
    // The suffix check is case-sensitive, so "a.TXT" gets a second ".txt".
    EXPECT_EQ(exportFileName("a.TXT"), "a.TXT.txt");
    EXPECT_EQ(exportFileName("a.csv"), "a.csv.txt");
}

TEST_F(ResultExportTest, RefusalsAndCancelKeepTheRows)
{
    // Cancelling the dialog shows no message, which is why three calls below leave only three
    // messages in `shown`.
    EXPECT_EQ(run(), ExportOutcome::Cancelled); // no file chosen
    EXPECT_EQ(run(false), ExportOutcome::NoTask);
    fake.messages.answerNext(MessageAnswer::No);
    // Answering No to the running-task question returns before the stop callback, so `stops` stays
    // 0 and all three rows remain.
    EXPECT_EQ(run(true, true), ExportOutcome::Declined);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(results.size(), 3u);

    SearchResults none;
    Prompts prompts = fake.prompts();
    EXPECT_EQ(exportSearchResults({none, true, false, {}}, prompts, progress),
              ExportOutcome::NothingToExport);
    ASSERT_EQ(fake.messages.shown.size(), 3u);
    EXPECT_EQ(fake.messages.shown[0].text, "请选择要导出数据的任务！！！");
    EXPECT_EQ(fake.messages.shown[1].text, "任务正在运行中，确定要导出数据吗？！！");
    EXPECT_EQ(fake.messages.shown[1].icon, MessageIcon::Question);
    EXPECT_EQ(fake.messages.shown[1].title, "询问：");
    EXPECT_EQ(fake.messages.shown[2].text, "没有要导出的号码！！！");
}

TEST_F(ResultExportTest, RunningTaskIsStoppedOnYesThenExported)
{
    choose(dir.file("run.txt").string());
    // No answer is queued here, so the fake's default reply lets the export stop the task once and
    // then write.
    EXPECT_EQ(run(true, true), ExportOutcome::Written);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(results.size(), 0u);
}

TEST_F(ResultExportTest, FailedWriteIsReportedAndKeepsTheRows)
{
    // The parent folder does not exist, so the write fails; the warning quotes the path and the
    // rows are kept.
    choose(dir.file("missing-folder/out.txt").string());
    EXPECT_EQ(run(), ExportOutcome::Failed);
    EXPECT_EQ(results.size(), 3u);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_NE(fake.messages.shown[0].text.find("missing-folder/out.txt"), std::string::npos);
}

TEST_F(ResultExportTest, RowsAddedDuringTheExportStay)
{
    test::FakeProgress adding;
    // Only the rows there when the export began are written and removed.
    ASSERT_TRUE(writeResultNumbers(results, 2, dir.file("two.txt"), adding));
    results.append("13900000009", "http://a/4");
    EXPECT_EQ(dir.read("two.txt"), "13800000001\r\n13800000002\r\n");
    auto left = results.rows(0, 10);
    ASSERT_EQ(left.size(), 2u);
    // The remaining earlier row keeps serial 3, so removing written rows does not renumber the
    // rest.
    EXPECT_EQ(left[0].serial, 3u);
    EXPECT_EQ(left[1].number, "13900000009");
}

} // namespace
} // namespace qorvane
