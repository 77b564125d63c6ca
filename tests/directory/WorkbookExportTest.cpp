/*
 * Round-trip tests for the workbook writer: each case writes rows as .xls or .xlsx through
 * writeWorkbook, reads the file back with the test readers and compares sheets, rows and texts.
 * WorkbookRows supplies titles, a row count, a callback that fills one row's cells on demand and
 * an optional stop check. The cases cover the split into sheets after 60000 records, texts with
 * quotes, blanks and long runs, replacing an existing file without leftovers, stopping midway,
 * extension rules for file names and progress counted in hundreds.
 */
#include "directory/WorkbookExport.h"

#include <gtest/gtest.h>

#include "base/NullProgress.h"
#include "directory/WorkbookReader.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::ReadSheet;

std::vector<ReadSheet> readBack(const std::filesystem::path& path, WorkbookFormat format)
{
    // Picks the reader matching the format that was written.
    return format == WorkbookFormat::Xls ? test::readXls(path) : test::readXlsx(path);
}

/// Rows of distinct texts, so that the shared string table of an .xls is large and splits.
WorkbookRows numbered(std::size_t count)
{
    WorkbookRows rows;
    rows.titles = {"序号", "公司名称", "手机"};
    rows.rowCount = count;
    // Row r gives "r+1", "公司r" and "13r". For example, r = 59999 gives "60000", "公司59999" and
    // "1359999".
    rows.row = [](std::size_t r, std::vector<std::string>& cells) {
        cells = {std::to_string(r + 1), "公司" + std::to_string(r), "13" + std::to_string(r)};
    };
    return rows;
}

class WorkbookExportTest : public testing::TestWithParam<WorkbookFormat> {
protected:
    std::filesystem::path file(const char* base) const
    {
        // The same base name with the extension of the format under test.
        return m_dir.file(std::string(base) +
                          (GetParam() == WorkbookFormat::Xls ? ".xls" : ".xlsx"));
    }
    test::TempDir m_dir;
    NullProgress m_progress;
};

TEST_P(WorkbookExportTest, SixtyThousandRecordsASheet)
{
    struct Case {
        std::size_t records;
        std::size_t sheet1;
        std::size_t sheet2;
    };
    // A full Sheet1 leaves an empty Sheet2 with its titles; one more goes into Sheet2.
    for (Case c : {Case{60000, 60000, 0}, Case{60001, 60000, 1}}) {
        const auto path = file("big");
        ASSERT_TRUE(writeWorkbook(path, GetParam(), numbered(c.records), m_progress));
        const std::vector<ReadSheet> sheets = readBack(path, GetParam());
        ASSERT_EQ(sheets.size(), 2u) << c.records;
        EXPECT_EQ(sheets[0].name, "Sheet1");
        EXPECT_EQ(sheets[1].name, "Sheet2");
        // Each sheet has one title row before its records.
        ASSERT_EQ(sheets[0].rows.size(), c.sheet1 + 1);
        ASSERT_EQ(sheets[1].rows.size(), c.sheet2 + 1);
        const std::vector<std::string> titles{"序号", "公司名称", "手机"};
        EXPECT_EQ(sheets[0].rows[0], titles);
        EXPECT_EQ(sheets[1].rows[0], titles);
        // Every row in its place, including those read across the string table's splits.
        for (std::size_t r = 0; r < c.sheet1; r += 997)
            EXPECT_EQ(sheets[0].rows[r + 1][1], "公司" + std::to_string(r));
        EXPECT_EQ(sheets[0].rows.back(),
                  (std::vector<std::string>{"60000", "公司59999", "1359999"}));
        if (c.sheet2 == 1) {
            EXPECT_EQ(sheets[1].rows[1],
                      (std::vector<std::string>{"60001", "公司60000", "1360000"}));
        }
    }
}

TEST_P(WorkbookExportTest, TextsComeBackUnchanged)
{
    // Quotes, commas and Chinese once made a record vanish; long texts cross the .xls string
    // table's record boundaries, in one-byte and two-byte form.
    const std::vector<std::string> record = {
        "1",
        "O'Brien's \"贸易\" 公司, 有限",
        "",
        "'; drop table tmp; --",
        std::string(9000, 'a'),
        std::string(3000, 'x') + "中文" + std::string(5000, 'y'),
        "line\nbreak\ttab",
        "😀 emoji",
    };
    WorkbookRows rows;
    rows.titles = {"a", "b", "c", "d", "e", "f", "g", "h"};
    // Two identical rows, to check that the first does not disturb the second.
    rows.rowCount = 2;
    rows.row = [&record](std::size_t, std::vector<std::string>& cells) { cells = record; };
    const auto path = file("texts");
    ASSERT_TRUE(writeWorkbook(path, GetParam(), rows, m_progress));
    const std::vector<ReadSheet> sheets = readBack(path, GetParam());
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    for (std::size_t r = 1; r < 3; ++r) {
        // The empty third cell must still count, so each row reads back with all eight cells.
        ASSERT_EQ(sheets[0].rows[r].size(), record.size());
        for (std::size_t c = 0; c < record.size(); ++c)
            EXPECT_EQ(sheets[0].rows[r][c], record[c]) << "column " << c;
    }
}

TEST_P(WorkbookExportTest, ReplacesAnEarlierFileAndLeavesNoTemporaryFile)
{
    const auto path = file("out");
    ASSERT_TRUE(writeWorkbook(path, GetParam(), numbered(3), m_progress));
    // The second write, of one record, replaces the three-record file, so two rows (titles and one
    // record) read back.
    ASSERT_TRUE(writeWorkbook(path, GetParam(), numbered(1), m_progress));
    EXPECT_EQ(readBack(path, GetParam())[0].rows.size(), 2u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
        ++files;
    // Only the final file remains in the folder.
    EXPECT_EQ(files, 1u);

    // A folder that does not exist: failure, and nothing written.
    EXPECT_FALSE(writeWorkbook(m_dir.file("missing/out.xls"), GetParam(), numbered(1), m_progress));
    // The write neither succeeds nor creates the missing folder.
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("missing")));
}

// A stop asked while the rows go in (Ctrl-C in the directory command) abandons the workbook:
// an earlier file of that name stays as it was, and no temporary file is left beside it.
TEST_P(WorkbookExportTest, AStopKeepsTheEarlierFileAndLeavesNoTemporaryFile)
{
    const auto path = file("out");
    ASSERT_TRUE(writeWorkbook(path, GetParam(), numbered(3), m_progress));
    WorkbookRows rows = numbered(1000);
    std::size_t asked = 0;
    // The stop check answers true from its 501st call onward, partway through the 1000 rows.
    rows.stopRequested = [&] { return ++asked > 500; };
    EXPECT_FALSE(writeWorkbook(path, GetParam(), rows, m_progress));
    // The earlier three-record file still reads back as titles plus three rows.
    EXPECT_EQ(readBack(path, GetParam())[0].rows.size(), 4u);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookExportTest,
                         testing::Values(WorkbookFormat::Xls, WorkbookFormat::Xlsx),
                         [](const auto& info) {
                             // Names the instances after the format, so results read as
                             // Formats/…/Xls and Formats/…/Xlsx.
                             return info.param == WorkbookFormat::Xls ? "Xls" : "Xlsx";
                         });

TEST(WorkbookExport, FileNames)
{
    struct Case {
        const char* chosen;
        const char* written;
        WorkbookFormat format;
    };
    // Only an exact lower-case ".xls" or ".xlsx" ending is kept. Any other name, including ".XLS"
    // and ".csv", gets ".xls" appended and the Xls format.
    const Case cases[] = {
        {"/d/report", "/d/report.xls", WorkbookFormat::Xls},
        {"/d/report.xls", "/d/report.xls", WorkbookFormat::Xls},
        {"/d/report.XLS", "/d/report.XLS.xls", WorkbookFormat::Xls},
        {"/d/report.xlsx", "/d/report.xlsx", WorkbookFormat::Xlsx},
        {"/d/report.csv", "/d/report.csv.xls", WorkbookFormat::Xls},
    };
    for (const Case& c : cases) {
        // Starts from Xlsx so that each Xls case shows the function set the format itself.
        WorkbookFormat format = WorkbookFormat::Xlsx;
        EXPECT_EQ(workbookFileName(c.chosen, format), c.written);
        EXPECT_EQ(format, c.format) << c.chosen;
    }
}

TEST(WorkbookExport, ProgressRunsInHundreds)
{
    class Recorder : public Progress {
    public:
        void setMaximum(std::int64_t m) override { maximum = m; }
        void setPosition(std::int64_t p) override { last = p; }
        std::int64_t maximum = -1;
        std::int64_t last = -1;
    } progress;
    test::TempDir dir;
    ASSERT_TRUE(writeWorkbook(dir.file("p.xls"), WorkbookFormat::Xls, numbered(1234), progress));
    // 1234 rows run in hundreds: 1234 / 100 = 12 for the maximum, and the last position reaches
    // it.
    EXPECT_EQ(progress.maximum, 12);
    EXPECT_EQ(progress.last, 12);
}

} // namespace
} // namespace qorvane
