#include <limits>

#include <gtest/gtest.h>

#include "base/ProgramDir.h"
#include "base/TextFile.h"
#include "db/Database.h"
#include "db/DbFixture.h"
#include "db/Tables.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::TempDir;

// The built program, started as a user would start it: in a folder of theirs, with a home of
// theirs. Its data templates are the build's.
const std::filesystem::path kTemplates = QORVANE_GENERATED_DATA_DIR;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome qorvane(const std::vector<std::string>& args, const std::filesystem::path& dir,
                const std::vector<std::string>& environment)
{
    TempDir errors;
    test::ChildProcess child(
        test::kQorvaneBinary, args,
        {.dir = dir, .environment = environment, .pipeOutput = true, .err = errors.file("err")});
    std::string out = child.readOutput(std::numeric_limits<std::size_t>::max());
    const int code = child.wait();
    return {code, std::move(out), errors.read("err")};
}

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return readFileBytes(a).value_or("a") == readFileBytes(b).value_or("b");
}

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kTemplates / "data.mdb"))
            GTEST_SKIP() << "no generated data in " << kTemplates;
    }

    TempDir home;
    TempDir work; // the current directory, empty unless a test puts sys.ini there
};

TEST_F(ProgramFolder, WithoutSysIniHereTheUserFolderIsMadeFromTheTemplates)
{
    // $HOME/.local/share when XDG_DATA_HOME is unset.
    const std::vector<std::string> byHome = {"HOME=" + home.path().string(), "XDG_DATA_HOME="};
    const auto userFolder = home.file(".local/share/qorvane");

    // --help says where the data would be, and makes nothing.
    Outcome help = qorvane({"--help"}, work.path(), byHome);
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Program folder in use: " + userFolder.string() +
                            " (the per-user data folder"),
              std::string::npos)
        << help.out;
    EXPECT_FALSE(std::filesystem::exists(home.file(".local")));

    Outcome lookup = qorvane({"lookup", "13800138000"}, work.path(), byHome);
    EXPECT_EQ(lookup.code, 0) << lookup.err;
    EXPECT_EQ(lookup.out, "13800138000\t北京市\t移动\n");
    EXPECT_EQ(lookup.err, "");
    for (const char* name : kDataFileNames)
        EXPECT_TRUE(sameBytes(userFolder / name, kTemplates / name)) << name;
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));

    // $XDG_DATA_HOME/qorvane when it is set.
    Outcome xdg =
        qorvane({"lookup", "13800138000"}, work.path(),
                {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + home.file("xdg").string()});
    EXPECT_EQ(xdg.out, lookup.out);
    EXPECT_TRUE(std::filesystem::exists(home.file("xdg/qorvane/data.mdb")));
}

TEST_F(ProgramFolder, SysIniHereKeepsTheDataHereAndBringsItUpToDate)
{
    const std::vector<std::string> environment = {"HOME=" + home.path().string(), "XDG_DATA_HOME="};
    work.write("sys.ini", readFileBytes(kTemplates / "sys.ini").value_or(""));
    // A data.mdb of an earlier release, with a task.
    test::createDatabase(work.file("data.mdb"),
                         {kCreateClassificationTable,
                          "INSERT INTO 手机分类 VALUES ('1380013', '旧地区', '移动')",
                          kCreateSearchTaskTable, kCreateDirectoryTaskTable,
                          "INSERT INTO 搜索手机号 VALUES ('任务', 10, '词', '', '', '', 1)"});

    Outcome help = qorvane({"--help"}, work.path(), environment);
    EXPECT_NE(help.out.find("Program folder in use: " + work.path().string() +
                            " (the current directory holds sys.ini)"),
              std::string::npos)
        << help.out;

    // A command that never reads data.mdb leaves it as it is; the first that does brings it up
    // to date.
    Outcome sort = qorvane({"sort"}, work.path(), environment);
    EXPECT_EQ(sort.code, 0) << sort.err;
    Database db;
    ASSERT_TRUE(db.open(work.file("data.mdb"))) << db.lastError();
    EXPECT_EQ(db.query("select 省份 from 手机分类").text(1), "旧地区");
    db.close();
    Outcome lookup = qorvane({"lookup", "13800138000"}, work.path(), environment);
    EXPECT_EQ(lookup.out, "13800138000\t北京市\t移动\n") << lookup.err;
    ASSERT_TRUE(db.open(work.file("data.mdb"))) << db.lastError();
    EXPECT_EQ(db.query("select 任务ID from 搜索手机号").text(1), "任务");
    db.close();
    // The region tree comes with the new segment table; nothing is made in the home.
    EXPECT_TRUE(sameBytes(work.file("add.dat"), kTemplates / "add.dat"));
    EXPECT_FALSE(std::filesystem::exists(home.file(".local")));
}

TEST_F(ProgramFolder, DirOptionOverridesBoth)
{
    const std::vector<std::string> environment = {"HOME=" + home.path().string(), "XDG_DATA_HOME="};
    work.write("sys.ini", "");
    Outcome help = qorvane({"--dir", "mine", "--help"}, work.path(), environment);
    EXPECT_NE(help.out.find("Program folder in use: " + work.file("mine").string() +
                            " (given with --dir)"),
              std::string::npos)
        << help.out;

    Outcome lookup = qorvane({"--dir=mine", "lookup", "13800138000"}, work.path(), environment);
    EXPECT_EQ(lookup.out, "13800138000\t北京市\t移动\n") << lookup.err;
    EXPECT_TRUE(sameBytes(work.file("mine/data.mdb"), kTemplates / "data.mdb"));
    EXPECT_FALSE(std::filesystem::exists(home.file(".local")));

    Outcome missing = qorvane({"--dir"}, work.path(), environment);
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("--dir needs a folder"), std::string::npos) << missing.err;
}

} // namespace
} // namespace qorvane
