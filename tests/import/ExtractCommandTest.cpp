#include <csignal>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "base/InterruptGuard.h"
#include "base/NullProgress.h"
#include "directory/WorkbookExport.h"
#include "support/ChildProcess.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace qorvane {
namespace {

using test::runCommand;

const std::string kData = std::string(QORVANE_TEST_DATA) + "/import/";

TEST(ExtractCommand, PrintsEveryNumberOfEveryFileInOrder)
{
    const std::string once = "13800138000\n15912345678\n18688889999\n13512345678\n13800138000\n";
    auto r = runCommand({"extract", kData + "numbers-utf16le.txt", kData + "numbers.xlsx"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, once + once);
    EXPECT_EQ(r.err, "");

    // Standard input, in any encoding; a number cut by the end of a file is not completed by
    // the next file.
    EXPECT_EQ(runCommand({"extract"}, "a13800138000b\r\n1591234").out, "13800138000\n");
    test::TempDir dir;
    dir.write("a.txt", "x1380013");
    dir.write("b.txt", "8000 15912345678");
    EXPECT_EQ(runCommand({"extract", dir.file("a.txt").string(), dir.file("b.txt").string()}).out,
              "15912345678\n");
}

TEST(ExtractCommand, RecognisesWhatTheSysIniOfTheCurrentDirectorySays)
{
    const std::string text = "tel 17712345678, 13812345678, 199-1234-5678, 138 1234 5678, "
                             "+86 15912345678, １３８１２３４５６７８\n";
    test::TempDir dir;
    // No sys.ini: the classic rule.
    EXPECT_EQ(runCommand({"extract"}, text, dir.path()).out, "13812345678\n15912345678\n");
    std::filesystem::copy_file(QORVANE_SHIPPED_INI, dir.file("sys.ini"));
    EXPECT_EQ(runCommand({"extract"}, text, dir.path()).out,
              "17712345678\n13812345678\n19912345678\n13812345678\n15912345678\n13812345678\n");
    dir.write("sys.ini", "[系统设置]\r\n手机号前两位=13;15;18\r\n");
    EXPECT_EQ(runCommand({"extract"}, text, dir.path()).out, "13812345678\n15912345678\n");
}

TEST(ExtractCommand, AFileThatCannotBeReadAddsNothingAndFailsTheRun)
{
    test::TempDir dir;
    dir.write("fake.docx", "13800138000");
    std::filesystem::create_directory(dir.file("folder"));
    auto r = runCommand({"extract", dir.file("fake.docx").string(), kData + "cells.xls",
                         dir.file("missing.txt").string(), dir.file("folder").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "13800000001\n13900000003\n15000000004\n18000000005\n");
    EXPECT_EQ(r.err, "qorvane: " + dir.file("fake.docx").string() + " is not a Word document\n" +
                         "qorvane: cannot open " + dir.file("missing.txt").string() + "\n" +
                         "qorvane: cannot open " + dir.file("folder").string() + "\n");
}

// A .xls is read from a checked copy of its workbook stream in the temporary folder: Ctrl-C
// while it is read removes the copy, and the program exits 130.
TEST(ExtractCommand, InterruptedXlsLeavesNoTemporaryCopy)
{
    test::TempDir dir;
    // Enough rows that reading them outlasts the signal.
    WorkbookRows rows;
    rows.titles = {"手机"};
    rows.rowCount = 480'000;
    rows.row = [](std::size_t r, std::vector<std::string>& cells) {
        cells.push_back("联系 " + std::to_string(13800000000 + r));
    };
    NullProgress progress;
    const auto workbook = dir.file("big.xls");
    ASSERT_TRUE(writeWorkbook(workbook, WorkbookFormat::Xls, rows, progress));
    const auto temporary = dir.file("tmp");
    std::filesystem::create_directory(temporary);

    test::ChildProcess extract(test::kQorvaneBinary, {"extract", workbook.string()},
                               {.environment = {"TMPDIR=" + temporary.string()}});
    ASSERT_TRUE(test::waitUntil([&] { return !std::filesystem::is_empty(temporary); }));
    extract.signal(SIGINT);
    EXPECT_EQ(extract.wait(), InterruptGuard::kExitCode);
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
}

/// Text that never ends, as a pipe from a program that runs on: a number in every line.
class EndlessText : public std::streambuf {
protected:
    int_type underflow() override
    {
        setg(m_line.data(), m_line.data(), m_line.data() + m_line.size());
        return traits_type::to_int_type(m_line[0]);
    }

private:
    std::string m_line = "客户 13800138000 到访\n";
};

TEST(ExtractCommand, OutputThatCannotBeWrittenStopsTheReadingOfEndlessInput)
{
    EndlessText endless;
    std::istream in(&endless);
    test::FullDevice device;
    std::ostream out(&device);
    std::ostringstream err;
    CommandIo io{in, out, err, ProgramDir(".")};
    EXPECT_EQ(runCommandLine({"extract"}, io), 1);
    EXPECT_EQ(err.str(), "qorvane: cannot write the output\n");
}

} // namespace
} // namespace qorvane
