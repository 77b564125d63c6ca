#include "db/DataUpgrade.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "db/DbFixture.h"
#include "db/SegmentImport.h"
#include "db/Tables.h"
#include "support/SegmentFileWriter.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using Result = DataUpgrade::Result;
using test::createDatabase;
using test::segmentTable;
using test::TempDir;

/// Every row of a table, in a fixed order, one line each.
std::string dump(const std::filesystem::path& file, const std::string& table)
{
    Database db;
    if (!db.open(file))
        return "cannot open: " + db.lastError();
    std::string text;
    Recordset r = db.query("select * from " + table + " order by 1, 2, 3");
    for (; !r.atEnd(); r.next()) {
        for (int c = 1; c <= r.columnCount(); ++c)
            text += r.text(c) + (c < r.columnCount() ? "|" : "\n");
    }
    return r.ok() ? text : "cannot read: " + r.error();
}

DataStamp stampOf(const std::filesystem::path& file)
{
    Database db;
    EXPECT_TRUE(db.open(file)) << db.lastError();
    return readDataStamp(db).value_or(DataStamp{-1, "unreadable"});
}

/// A user's folder holding a data.mdb from before stamps, with tasks in both task tables, and
/// templates of a later release.
class DataUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createDatabase(
            user.file("data.mdb"),
            {"CREATE TABLE 手机分类 (手机ID TEXT, 省份 TEXT, 手机类型 TEXT)",
             "INSERT INTO 手机分类 VALUES ('1380013', '旧地区', '移动')",
             "INSERT INTO 手机分类 VALUES ('1300000', '只在旧表', '联通')", kCreateSearchTaskTable,
             kCreateDirectoryTaskTable,
             "INSERT INTO 搜索手机号 VALUES ('装修', 10, '装修 公司', '', 'baidu', '', 2)",
             "INSERT INTO 搜索手机号 VALUES ('网站', 3, '', 'http://a.example/', '', 'b', 1)",
             "INSERT INTO 企业名录 VALUES ('五金', '五金', '100', '40', '40%', '', 'http://d/1')",
             "INSERT INTO 企业名录 VALUES ('服装', '服装', '50', '0', '0%', '备注', "
             "'http://d/2')"});
        user.write("add.dat", "旧省 旧市\r\n");
        makeTemplates(templates, "'1390000'");
    }

    /// Templates whose 手机分类 holds 1380013 and the segment given (a repeat of 1380013 makes
    /// the replacement fail at its unique index, after the old table has been dropped).
    static void makeTemplates(const TempDir& dir, const std::string& second)
    {
        createDatabase(dir.file("data.mdb"),
                       {kCreateClassificationTable,
                        "INSERT INTO 手机分类 VALUES ('1380013', '北京市', '移动')",
                        "INSERT INTO 手机分类 VALUES (" + second + ", '广东省深圳市', '移动')",
                        kCreateSearchTaskTable, kCreateDirectoryTaskTable, kCreateDataVersionTable,
                        "INSERT INTO 数据版本 VALUES (1000, 'new')"});
        dir.write("add.dat", "北京 北京\r\n广东 深圳\r\n");
    }

    std::string everything() const
    {
        const auto file = user.file("data.mdb");
        return dump(file, "手机分类") + dump(file, "搜索手机号") + dump(file, "企业名录") +
               "add.dat: " + user.read("add.dat");
    }

    TempDir user;
    TempDir templates;
    ProgramDir dir{user.path(), ProgramDir::Source::UserData};
};

TEST_F(DataUpgradeTest, NewSegmentTableReplacesTheOldAndEveryTaskStays)
{
    const auto file = user.file("data.mdb");
    const std::string searchTasks = dump(file, "搜索手机号");
    const std::string directoryTasks = dump(file, "企业名录");
    ASSERT_EQ(std::count(searchTasks.begin(), searchTasks.end(), '\n'), 2);
    ASSERT_EQ(std::count(directoryTasks.begin(), directoryTasks.end(), '\n'), 2);

    const DataUpgrade upgrade = upgradeData(dir, templates.path());
    EXPECT_EQ(upgrade.result, Result::Upgraded) << upgrade.error;
    EXPECT_EQ(dump(file, "手机分类"), dump(templates.file("data.mdb"), "手机分类"));
    EXPECT_EQ(dump(file, "搜索手机号"), searchTasks);
    EXPECT_EQ(dump(file, "企业名录"), directoryTasks);
    EXPECT_EQ(stampOf(file), (DataStamp{1000, "new"}));
    EXPECT_EQ(user.read("add.dat"), templates.read("add.dat"));
    // The segment table has its unique index again.
    EXPECT_NE(dump(file, "sqlite_master where type = 'index'").find("手机分类_手机ID"),
              std::string::npos);

    // Once done, nothing more to do.
    EXPECT_EQ(upgradeData(dir, templates.path()).result, Result::UpToDate);
}

TEST_F(DataUpgradeTest, ImportedSegmentsAreLaidAgainOverTheNewRows)
{
    // The user's data knows 北京; an import places one segment the templates hold elsewhere
    // and one they do not hold.
    user.write("add.dat", "北京 北京\r\n");
    createDatabase(user.file("data.mdb"),
                   {"INSERT INTO 手机分类 VALUES ('1390001', '北京市', '移动')"});
    const auto file = user.write("mine.txt", segmentTable({{1390000, "北京", "北京", 1, "电信"},
                                                           {1990000, "北京", "北京", 1, "电信"}},
                                                          true));
    ASSERT_EQ(importSegmentFile(dir, file, {}).outcome, SegmentImportReport::Outcome::Imported);
    const std::string tasks =
        dump(user.file("data.mdb"), "搜索手机号") + dump(user.file("data.mdb"), "企业名录");

    const DataUpgrade upgrade = upgradeData(dir, templates.path());
    ASSERT_EQ(upgrade.result, Result::Upgraded) << upgrade.error;
    EXPECT_EQ(dump(user.file("data.mdb"), "手机分类"), "1380013|北京市|移动\n"
                                                       "1390000|北京市|电信\n"
                                                       "1990000|北京市|电信\n");
    EXPECT_EQ(dump(user.file("data.mdb"), "搜索手机号") + dump(user.file("data.mdb"), "企业名录"),
              tasks);
    EXPECT_EQ(user.read("add.dat"), templates.read("add.dat"));
    EXPECT_NE(
        dump(user.file("data.mdb"), "sqlite_master where type = 'index'").find("手机分类_手机ID"),
        std::string::npos);

    // And again after the next upgrade.
    TempDir later;
    makeTemplates(later, "'1990000'");
    createDatabase(later.file("data.mdb"), {"UPDATE 数据版本 SET 版本 = 2000"});
    ASSERT_EQ(upgradeData(dir, later.path()).result, Result::Upgraded);
    EXPECT_EQ(dump(user.file("data.mdb"), "手机分类"), "1380013|北京市|移动\n"
                                                       "1390000|北京市|电信\n"
                                                       "1990000|北京市|电信\n");
}

TEST_F(DataUpgradeTest, AStartThatWaitsForAnotherUpgradeFindsItDoneAndKeepsItsAddDat)
{
    using namespace std::chrono_literals;
    // Another start is in the middle of the same upgrade: it holds the write lock.
    Database other;
    ASSERT_TRUE(other.open(user.file("data.mdb")));
    ASSERT_TRUE(other.execute("BEGIN IMMEDIATE"));
    auto second =
        std::async(std::launch::async, [&] { return upgradeData(dir, templates.path()); });
    std::this_thread::sleep_for(1s);
    // The other start has the new add.dat in place and keeps the lock past a lock wait of 2 s.
    user.write("add.dat", templates.read("add.dat"));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(other.execute("DELETE FROM 手机分类"));
    ASSERT_TRUE(other.execute(kCreateDataVersionTable));
    ASSERT_TRUE(other.execute("INSERT INTO 数据版本 VALUES (1000, 'new')"));
    ASSERT_TRUE(other.execute("COMMIT"));

    const DataUpgrade upgrade = second.get();
    EXPECT_EQ(upgrade.result, Result::UpToDate) << upgrade.error;
    EXPECT_EQ(user.read("add.dat"), templates.read("add.dat"));
    EXPECT_EQ(stampOf(user.file("data.mdb")), (DataStamp{1000, "new"}));
}

TEST(DataStamp, LaterReleasesAndOtherBuildsOfOneReplaceTheData)
{
    struct Case {
        DataStamp shipped;
        DataStamp installed;
        bool replaces;
    };
    const Case cases[] = {
        {{1000, "a"}, {}, true},          // a file from before stamps
        {{1000, "a"}, {999, "a"}, true},  // a later release
        {{1000, "b"}, {1000, "a"}, true}, // the same release built from other data
        {{1000, "a"}, {1000, "a"}, false},
        {{1000, "a"}, {1001, "b"}, false}, // never back to an earlier release
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replacesData(c.shipped, c.installed), c.replaces)
            << c.shipped.version << c.shipped.digest << " over " << c.installed.version
            << c.installed.digest;
    }
}

TEST_F(DataUpgradeTest, FailurePartWayLeavesTheOldDataWhole)
{
    TempDir broken;
    makeTemplates(broken, "'1380013'");
    const std::string before = everything();

    DataUpgrade upgrade = upgradeData(dir, broken.path());
    EXPECT_EQ(upgrade.result, Result::Failed);
    EXPECT_NE(upgrade.error.find("UNIQUE"), std::string::npos) << upgrade.error;
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(stampOf(user.file("data.mdb")), DataStamp{});

    // Without an add.dat before, there is none after.
    std::filesystem::remove(user.file("add.dat"));
    EXPECT_EQ(upgradeData(dir, broken.path()).result, Result::Failed);
    EXPECT_FALSE(std::filesystem::exists(user.file("add.dat")));

    // Templates without a stamp are refused before anything is touched.
    TempDir unstamped;
    createDatabase(unstamped.file("data.mdb"), {kCreateClassificationTable});
    user.write("add.dat", "旧省 旧市\r\n");
    EXPECT_EQ(upgradeData(dir, unstamped.path()).result, Result::Failed);
    EXPECT_EQ(everything(), before);

    // The good templates still apply afterwards.
    EXPECT_EQ(upgradeData(dir, templates.path()).result, Result::Upgraded);
}

TEST_F(DataUpgradeTest, NothingToDoWithoutBothFiles)
{
    const std::string before = everything();
    EXPECT_EQ(upgradeData(dir, {}).result, Result::Nothing);
    TempDir empty;
    EXPECT_EQ(upgradeData(dir, empty.path()).result, Result::Nothing);
    EXPECT_EQ(upgradeData(ProgramDir(empty.path()), templates.path()).result, Result::Nothing);
    EXPECT_EQ(everything(), before);

    // A file from a later release keeps its data.
    createDatabase(user.file("data.mdb"),
                   {kCreateDataVersionTable, "INSERT INTO 数据版本 VALUES (2000, 'later')"});
    EXPECT_EQ(upgradeData(dir, templates.path()).result, Result::UpToDate);
    EXPECT_EQ(everything(), before);
}

} // namespace
} // namespace qorvane
