/*
 * Runs the segments and lookup commands through runCommand against a data.mdb built in a temp dir,
 * checking stdout, stderr and the exit code. The code is 0 on success, 1 when data is missing,
 * unknown or damaged, and 2 on bad arguments with a usage line. segments prints, in ascending
 * order, the 手机ID of each row whose 省份 contains the region text, narrowed by --carrier or an
 * inclusive --range. lookup prints a region and carrier per number, or 其他 when there is none. A
 * damaged file must fail with its reason and print no partial answer.
 */
#include "db/DbCommands.h"

#include <gtest/gtest.h>

#include "db/DbFixture.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::runCommand;

TEST(DbCommands, SegmentsListsWhatThePickerWould)
{
    test::TempDir dir;
    test::createClassification(dir.file("data.mdb"));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Six rows have a 省份 containing 深圳, among them 近深圳 and the carrier-less 1999999, and --carrier
    // 移动 keeps three of them. The range 1330002..1390000 includes both ends, and empty bounds
    // match nothing.
    const Case cases[] = {
        {{"segments", "深圳"}, "1300001\n1330002\n1340004\n1390000\n1500003\n1999999\n"},
        {{"segments", "深圳", "--carrier", "移动"}, "1340004\n1390000\n1500003\n"},
        {{"segments", "--carrier", "电信", "深圳"}, "1330002\n"},
        {{"segments", "深圳", "--range", "1330002", "1390000"}, "1330002\n1340004\n1390000\n"},
        {{"segments", "深圳", "--range", "", ""}, ""},
        {{"segments", "北京", "--carrier", "联通"}, ""}, // a known region, none of the carrier
    };
    for (const Case& c : cases) {
        // Traces by the third argument when there is one, so cases that share a region stay apart.
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : c.args[1]);
        const auto r = runCommand(c.args, {}, dir.path());
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(DbCommands, SegmentsOfAnUnknownRegionSaysSoAndFails)
{
    test::TempDir dir;
    test::createClassification(dir.file("data.mdb"));
    // An unknown region fails with code 1. % fails too, which shows the text is not taken as a
    // LIKE wildcard.
    for (const char* region : {"上海", "火星", "%"}) {
        const auto r = runCommand({"segments", region, "--carrier", "移动"}, {}, dir.path());
        EXPECT_EQ(r.code, 1) << region;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("qorvane: unknown region '") + region +
                             "': no segment of 手机分类 lies in it\n");
    }
}

TEST(DbCommands, SegmentsRefusesBadArguments)
{
    test::TempDir dir;
    test::createClassification(dir.file("data.mdb"));
    // Each case must fail with code 2: no region, a partial carrier name, --carrier without a
    // value, --carrier together with --range, an eight-digit or non-digit bound, a first bound
    // above the second, one bound only, a second region, or an unknown option.
    const std::vector<std::string> cases[] = {
        {"segments"},
        {"segments", "深圳", "--carrier", "移"},
        {"segments", "深圳", "--carrier"},
        {"segments", "深圳", "--carrier", "移动", "--range", "1", "2"},
        {"segments", "深圳", "--range", "13900001", "1390000"},
        {"segments", "深圳", "--range", "139000a", "1390000"},
        {"segments", "深圳", "--range", "1390000"},
        {"segments", "深圳", "广州"},
        {"segments", "深圳", "--frobnicate"},
    };
    for (const auto& args : cases) {
        const auto r = runCommand(args, {}, dir.path());
        EXPECT_EQ(r.code, 2) << args.size();
        EXPECT_NE(r.err.find("usage: qorvane segments"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(DbCommands, LookupPrintsRegionAndCarrierOrOther)
{
    test::TempDir dir;
    test::createClassification(dir.file("data.mdb"));
    // 1390000 has 移动, and 1999999's empty 手机类型 prints an empty carrier field. 1390001 has no row
    // and "139" is too short for a segment, so both print 其他 alone.
    const auto r =
        runCommand({"lookup", "13900001234", "19999990000", "13900011234", "139"}, {}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "13900001234\t广东省深圳市\t移动\n"
                     "19999990000\t广东省深圳市\t\n"
                     "13900011234\t其他\n"
                     "139\t其他\n");
    EXPECT_EQ(runCommand({"lookup"}, {}, dir.path()).code, 2);

    // With sys.ini, a segment without a row, or without a carrier, gets its prefix's carrier.
    std::filesystem::copy_file(QORVANE_SHIPPED_INI, dir.file("sys.ini"));
    const auto withSettings = runCommand(
        {"lookup", "19912345678", "19999990000", "19212345678", "13900001234"}, {}, dir.path());
    EXPECT_EQ(withSettings.code, 0) << withSettings.err;
    EXPECT_EQ(withSettings.out, "19912345678\t其他\t电信\n"
                                "19999990000\t广东省深圳市\t电信\n"
                                "19212345678\t其他\n" // 192 is no carrier's prefix there
                                "13900001234\t广东省深圳市\t移动\n");
}

TEST(DbCommands, MissingOrUnusableDatabaseFails)
{
    test::TempDir dir;
    // With no data.mdb, each command fails and names the file by its full path, and it must not
    // create the file.
    for (const char* command : {"segments", "lookup"}) {
        const auto r = runCommand({command, "13900001234"}, {}, dir.path());
        EXPECT_EQ(r.code, 1);
        // The command line names the file by its whole path.
        EXPECT_NE(
            r.err.find("连接数据库失败！请检查数据库文件【" + dir.file("data.mdb").string() + "】"),
            std::string::npos)
            << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("data.mdb")));
    }
    // A database without the classification table says so instead of listing nothing.
    test::createDatabase(dir.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
    const auto r = runCommand({"lookup", "13900001234"}, {}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qorvane: " + dir.file("data.mdb").string() + " has no table 手机分类\n");
}

TEST(DbCommands, ADamagedDatabaseFailsWithItsReasonAndPrintsNoHalfAnswer)
{
    test::TempDir dir;
    // The fixture writes 20000 rows in 手机ID order and then overwrites pages in the middle, so the
    // first segment, 1300000, still reads.
    test::createDamagedClassification(dir.file("data.mdb"));
    // A lookup before the damage still answers.
    auto r = runCommand({"lookup", "13000001234"}, {}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "13000001234\t北京市\t移动\n");

    const std::vector<std::string> commands[] = {
        {"segments", "北京"},
        {"segments", "深圳", "--carrier", "移动"},
        {"segments", "北京", "--range", "1300000", "1300100"},
        {"lookup", "13000001234", "13199991234"}, // the first answers, the second cannot
    };
    const std::string cannotRead = "qorvane: cannot read " + dir.file("data.mdb").string() + ": ";
    // stdout must stay empty even for the lookup whose first number answers. The reason after the
    // "cannot read <path>: " prefix must be non-empty.
    for (const auto& args : commands) {
        r = runCommand(args, {}, dir.path());
        EXPECT_EQ(r.code, 1) << args[1];
        EXPECT_EQ(r.out, "") << args[1];
        EXPECT_TRUE(r.err.starts_with(cannotRead)) << r.err;
        EXPECT_GT(r.err.size(), cannotRead.size() + 1);
    }
}

} // namespace
} // namespace qorvane
