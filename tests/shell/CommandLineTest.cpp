/*
 * Runs the command-line program through runCommand and checks exit codes, standard output and
 * standard error. Code 0 is success, 2 an unknown command, and 1 a failure that is reported.
 * Failures to read sys.ini, a named file or standard input, and failures to write output, must
 * each come out as a message on standard error, not as an exception or a silent empty read. Tests
 * that pass a folder afterwards count its entries to show nothing new was written there.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "db/DbFixture.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::runCommand;

TEST(CommandLine, HelpListsTheCommands)
{
    auto r = runCommand({"--help"});
    EXPECT_EQ(r.code, 0);
    // Only checks that both options are mentioned.
    EXPECT_NE(r.out.find("--version"), std::string::npos);
    EXPECT_NE(r.out.find("--help"), std::string::npos);
}

TEST(CommandLine, VersionAndUnknownCommand)
{
    // Exactly the program name, a space, the build's version and a newline.
    EXPECT_EQ(runCommand({"--version"}).out, std::string("qorvane ") + QORVANE_VERSION + "\n");
    auto r = runCommand({"frobnicate"});
    // The error text must name the word that was not understood.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("frobnicate"), std::string::npos);
}

TEST(CommandLine, AFolderWhereAFileShouldBeIsReportedNotThrown)
{
    // Every command that reads sys.ini stops on one it cannot read, before anything else.
    test::TempDir dir;
    // sys.ini is a folder, which every command that reads it must reject.
    std::filesystem::create_directory(dir.file("sys.ini"));
    const std::string items = dir.write("items.txt", "13800000001\n").string();
    const std::string sysIni = dir.file("sys.ini").string();
    const std::vector<std::string> commands[] = {
        {"clean", items},
        {"pick", "--carrier", "移动", items},
        {"export", "carrier", "--carrier", "移动", "--to", dir.file("out").string(), items},
        {"directory", "任务", "--out", dir.file("out.xls").string()},
        {"search", "任务"},
    };
    for (const auto& args : commands) {
        // Runs in dir as the working directory, with empty standard input.
        const auto r = runCommand(args, {}, dir.path());
        EXPECT_EQ(r.code, 1) << args[0];
        // Standard error is exactly this one line, ending in the system's text for the error.
        EXPECT_EQ(r.err, "qorvane: cannot read " + sysIni + ": Is a directory\n") << args[0];
        EXPECT_EQ(r.out, "") << args[0];
    }
    // A command file that is a folder is named with the reason.
    const auto r = runCommand({"filter", dir.path().string(), items}, {}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qorvane: cannot read " + dir.path().string() + ": Is a directory\n");
    // Only the sys.ini folder and items.txt remain, so no command wrote out or out.xls.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(CommandLine, OutputThatCannotBeWrittenFailsEveryCommand)
{
    test::TempDir dir;
    // A classification database and a sys.ini let each command get as far as writing.
    test::createClassification(dir.file("data.mdb"));
    dir.write("sys.ini", "[系统设置]\r\n手机号前两位=13\r\n移动前三位=138\r\n");
    const std::string text = dir.write("text.txt", "电话13800000001，13900000002").string();
    const std::string numbers = "13800000001\n13900000002\n";
    const std::vector<std::string> commands[] = {
        {"--help"},
        {"--version"},
        {"extract"},
        {"extract", text},
        {"extract", text, "-"},
        {"segments", "深圳"},
        {"lookup", "13900001234"},
        {"generate", "1380000"},
        {"dedupe"},
        {"clean"},
        {"pick", "--carrier", "移动"},
        {"export", "all", "--to", dir.file("out").string()},
    };
    for (const auto& args : commands) {
        // Standard output goes to a device that refuses writes, so even --help and --version must
        // report that they cannot write.
        const auto r = test::runCommandIntoFullDevice(args, numbers, dir.path());
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_NE(r.err.find("qorvane: cannot write "), std::string::npos) << args[0] << r.err;
    }
}

TEST(CommandLine, StandardInputThatIsAFolderIsReportedNotReadAsEmpty)
{
    test::TempDir dir;
    dir.write("sys.ini", "[系统设置]\r\n手机号前两位=13\r\n");
    const std::string items = dir.write("items.txt", "13800000001\n").string();
    // A descriptor for the folder itself, handed to each command as its standard input.
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const std::vector<std::string> commands[] = {
        {"extract"},
        {"extract", items, "-"},
        {"dedupe"},
        {"sort", "-"},
        {"shuffle"},
        {"clean"},
        {"filter", items},
        {"filter", "-", items},
        {"pick", "--contains", "138"},
        {"generate"},
        {"export", "all", "--to", dir.file("out").string()},
    };
    for (const auto& args : commands) {
        // The stream holds numbers, so only the check of the descriptor can fail the command.
        const auto r = runCommand(args, "13800000001\n", dir.path(), folder);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_NE(r.err.find("qorvane: cannot read standard input: Is a directory\n"),
                  std::string::npos)
            << args[0] << r.err;
    }
    // Nothing was written into the folder: sys.ini and items.txt are all it holds.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

    // A file as standard input reads; a closed descriptor says so.
    const int file = ::open(items.c_str(), O_RDONLY | O_CLOEXEC);
    // A regular file as standard input is read normally; dedupe prints its one number.
    EXPECT_EQ(runCommand({"dedupe"}, "13800000001\n", dir.path(), file).out, "13800000001\n");
    EXPECT_FALSE(inputProblem(file));
    ::close(file);
    ::close(folder);
    // Once closed, the folder's descriptor number no longer refers to anything, so the check
    // reports a bad descriptor.
    EXPECT_EQ(inputProblem(folder), std::errc::bad_file_descriptor);
}

} // namespace
} // namespace qorvane
