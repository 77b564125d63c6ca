/*
 * Runs the qorvane program's pick and export subcommands on piped or file input and checks exit
 * codes, standard output, error text and the files written. It also tests ClassificationRegions
 * directly against a database. Carrier prefixes come from sys.ini in the working directory and
 * regions from data.mdb there. Exit code 0 is success, 1 is a run that failed or matched nothing,
 * 2 is a usage error, and InterruptGuard::kExitCode is a run stopped by a signal. For export,
 * standard output lists the numbers still in the list afterwards, one per line with LF ends.
 */
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/InterruptGuard.h"
#include "db/DbFixture.h"
#include "processing/ClassificationRegions.h"
#include "support/ChildProcess.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace qorvane {
namespace {

using test::runCommand;

// Prefix lists are separated by ';'. The 联通 list, 130 and 186, is what "--carrier 联通" picks below.
const std::string kSysIni = "[系统设置]\r\n手机号前两位=13;15;18\r\n移动前三位=134;139\r\n"
                            "联通前三位=130;186\r\n电信前三位=133\r\n";

// CR LF line ends, as a file from Windows has them.
const std::string kItems = "13900000008\r\n13012345678\r\n13466661238\r\n18688881234\r\n"
                           "13300130000\r\n13300139999\r\n";

TEST(PickCommand, CriteriaTable)
{
    test::TempDir dir;
    dir.write("sys.ini", kSysIni);
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // '?' matches any one digit. "--run 4" wants four equal digits in a row, which 13012345678
    // lacks. Only 13466661238 has the digit 6 three or more times. A range whose two ends are the
    // same segment takes both numbers of that segment.
    const Case cases[] = {
        {{"--digits", "1?????????8"}, "13900000008\n13012345678\n13466661238\n"},
        {{"--contains", "888"}, "18688881234\n"},
        {{"--run", "4"}, "13900000008\n13466661238\n18688881234\n13300130000\n13300139999\n"},
        {{"--count", "3", "--digit", "6"}, "13466661238\n"},
        {{"--carrier", "联通"}, "13012345678\n18688881234\n"},
        {{"--range", "1330013", "1330013"}, "13300130000\n13300139999\n"},
        // Several criteria must all hold.
        {{"--carrier", "移动", "--digits", "1?????????8"}, "13900000008\n13466661238\n"},
        {{"--contains", "1234", "--run", "4"}, "18688881234\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"pick"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The working directory is the folder holding sys.ini, so the carrier cases can read it.
        auto r = runCommand(args, kItems, dir.path());
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.front();
    }
}

TEST(PickCommand, UsageErrors)
{
    // Rejected cases: no criterion, --count or --digit alone, a pattern starting with 2, an
    // unknown carrier, a range end shorter than seven digits, and a carrier combined with a range.
    // Each exits 2 and prints nothing.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"pick"},
          {"pick", "--count", "3"},
          {"pick", "--digit", "6"},
          {"pick", "--digits", "2?????????8"},
          {"pick", "--carrier", "铁通"},
          {"pick", "--range", "138", "1390000"},
          {"pick", "--carrier", "移动", "--range", "1380000", "1390000"}}) {
        auto r = runCommand(args, kItems);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(ExportCommand, WritesTheFilesAndPrintsWhatStays)
{
    test::TempDir dir;
    const std::string base = (dir.path() / "out.txt").string();
    std::string twelve;
    for (int i = 0; i < 12; ++i)
        twelve += "1380000000" + std::to_string(i % 10) + "\n";

    // The base "out.txt" loses its ".txt", so files are named "out_…".
    auto r = runCommand({"export", "batch", "--to", base, "--size", "5"}, twelve);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The third batch holds the 11th and 12th lines, which repeat 13800000000 and 13800000001.
    EXPECT_EQ(dir.read("out_0003_2条.txt"), "13800000000\r\n13800000001\r\n");

    // --once writes only the first batch of 10, and the two numbers left are printed.
    r = runCommand({"export", "batch", "--to", base, "--size", "10", "--once"}, twelve);
    EXPECT_EQ(r.out, "13800000000\n13800000001\n");

    // All keeps every number, so all are printed, with LF ends even though the input had CR LF.
    r = runCommand({"export", "all", "--to", base}, "13800000001\r\n13800000002\r\n");
    EXPECT_EQ(r.out, "13800000001\n13800000002\n");
    EXPECT_EQ(dir.read("out_2条.txt"), "13800000001\r\n13800000002\r\n");

    // --digits sets the prefix length, and 1330 gathers the two numbers starting 1330.
    r = runCommand({"export", "prefix", "--to", base, "--digits", "4"}, kItems);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("out_1330段.txt"), "13300130000\r\n13300139999\r\n");

    r = runCommand({"export", "repeat", "--to", base}, "1\n2\n1\n");
    // The second pass holds only the repeated "1", ending in a bare CR.
    EXPECT_EQ(dir.read("out_重复002_1条.txt"), "1\r");
}

TEST(ExportCommand, CarrierRegionAndFailures)
{
    test::TempDir dir;
    dir.write("sys.ini", kSysIni);
    const std::string base = (dir.path() / "out").string();
    auto r =
        runCommand({"export", "carrier", "--to", base, "--carrier", "联通"}, kItems, dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    // What is printed is every number that is not 联通.
    EXPECT_EQ(r.out, "13900000008\n13466661238\n13300130000\n13300139999\n");
    EXPECT_EQ(dir.read("out_联通_2条.txt"), "13012345678\r18688881234\r");

    r = runCommand({"export", "carrier", "--to", base, "--range", "1500000", "1509999"}, kItems,
                   dir.path());
    // Nothing matches, so the run exits 1, reports on stderr, and prints all input as staying.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("没有符合要求的数据！"), std::string::npos);
    EXPECT_EQ(r.out, "13900000008\n13012345678\n13466661238\n18688881234\n13300130000\n"
                     "13300139999\n");

    // Without data.mdb the region export refuses and writes nothing.
    r = runCommand({"export", "region", "--to", base}, kItems, dir.path());
    EXPECT_EQ(r.code, 1);
    // The error names data.mdb in the working directory, and no other text is printed.
    EXPECT_EQ(r.err, "qorvane: 连接数据库失败！请检查数据库文件【" + dir.file("data.mdb").string() +
                         "】\n");
    // In this database 1390000 belongs to 广东省深圳市, and 1500000 has no row, so it falls to 其他.
    test::createClassification(dir.file("data.mdb"));
    r = runCommand({"export", "region", "--to", base}, "13900000001\n15000000001\n13900000002\n",
                   dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(dir.read("out_广东省深圳市_2条.txt"), "13900000001\r13900000002\r");
    EXPECT_EQ(dir.read("out_其他_1条.txt"), "15000000001\r");

    // A file that cannot be written: its numbers are printed as staying, and it is named.
    std::filesystem::create_directory(dir.file("out_134段.txt"));
    // Without --digits the prefix length is 3, so the 134 number's file is the one blocked.
    r = runCommand({"export", "prefix", "--to", base}, kItems, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "13466661238\n");
    EXPECT_NE(r.err.find("out_134段.txt"), std::string::npos);

    // Each of these is a usage error: no mode, no --to, an unknown mode, carrier with no
    // criterion, --size with all, and a size of 0.
    for (std::vector<std::string> args : {std::vector<std::string>{"export"},
                                          {"export", "all"},
                                          {"export", "sideways", "--to", base},
                                          {"export", "carrier", "--to", base},
                                          {"export", "all", "--to", base, "--size", "5"},
                                          {"export", "batch", "--to", base, "--size", "0"}})
        EXPECT_EQ(runCommand(args, kItems, dir.path()).code, 2) << args.size();
}

// Ctrl-C or SIGTERM while an export writes: the file being written goes with its temporary
// name, every finished file stays whole, the numbers not written are printed, and the program
// exits 130.
TEST(ExportCommand, InterruptLeavesOnlyWholeFiles)
{
    test::TempDir dir;
    // Far more batches than the signal lets it write.
    constexpr long long kFirst = 13000000000;
    // 2,000,000 numbers in batches of 10 would make 200,000 files.
    constexpr int kNumbers = 2'000'000;
    constexpr int kBatch = 10;
    std::string numbers;
    numbers.reserve(kNumbers * 12);
    for (int i = 0; i < kNumbers; ++i)
        numbers += std::to_string(kFirst + i) + '\n';
    // Input comes from a file argument rather than stdin.
    const std::string input = dir.write("numbers.txt", numbers).string();

    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const auto out = dir.file("out" + std::to_string(signal));
        std::filesystem::create_directory(out);
        const auto rest = dir.file("rest" + std::to_string(signal));
        // Standard output goes to the rest file, where the numbers not written are read back
        // below.
        test::ChildProcess run(test::kQorvaneBinary,
                               {"export", "batch", "--size", std::to_string(kBatch), "--to",
                                (out / "n").string(), input},
                               {.dir = dir.path(), .out = rest});
        // Signalled once a first file is finished.
        auto finished = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(out)) {
                // Only a name ending "条.txt" counts as a finished file.
                if (entry.path().string().ends_with("条.txt"))
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(test::waitUntil(finished));
        run.signal(signal);
        EXPECT_EQ(run.wait(), InterruptGuard::kExitCode);

        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            // n_0001_10条.txt, …: the batch's number tells which numbers it holds.
            const std::string name = entry.path().filename().string();
            // Any other name, including a leftover temporary file, fails the test.
            ASSERT_TRUE(name.starts_with("n_") && name.ends_with("_10条.txt")) << name;
            // The batch number sits between "n_" and the next '_': "n_0003_10条.txt" gives 3, so it
            // must hold kFirst+20 through kFirst+29.
            const long long batch = std::stoll(name.substr(2, name.find('_', 2) - 2));
            std::string expected;
            for (int k = 0; k < kBatch; ++k)
                expected += std::to_string(kFirst + (batch - 1) * kBatch + k) + "\r\n";
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            EXPECT_EQ(bytes.str(), expected) << name;
            ++files;
        }
        EXPECT_GT(files, 0u);
        // Fewer than all 200,000 batches were written, so the signal cut the run short.
        EXPECT_LT(files, std::size_t(kNumbers / kBatch));

        // The finished batches are the first ones; every number after them is printed.
        std::ifstream printed(rest);
        std::string line;
        // If the finished files are the first batches, the printed numbers start at kFirst + files
        // × 10 and run without a gap to the end.
        long long next = kFirst + static_cast<long long>(files) * kBatch;
        while (std::getline(printed, line))
            ASSERT_EQ(line, std::to_string(next++));
        EXPECT_EQ(next, kFirst + kNumbers);
    }
}

TEST(ClassificationRegions, QueriesThenReadsTheTableOnce)
{
    test::TempDir dir;
    std::string inserts = "INSERT INTO 手机分类 VALUES ";
    // 2100 rows map segments 1300000 through 1302099 to 区0 through 区2099.
    for (int i = 0; i < 2100; ++i)
        inserts += (i ? ",('" : "('") + std::to_string(1300000 + i) + "','区" + std::to_string(i) +
                   "','移动')";
    test::createDatabase(
        dir.file("data.mdb"),
        {"CREATE TABLE 手机分类 (手机ID TEXT, 省份 TEXT, 手机类型 TEXT)", inserts});
    Database db;
    ASSERT_TRUE(db.open(dir.file("data.mdb")));
    ClassificationRegions regions(db);
    for (int i = 0; i < 2100; ++i)
        ASSERT_EQ(regions.regionOf(std::to_string(1300000 + i)), "区" + std::to_string(i));
    // An unknown segment, like an empty one, gets 其他 rather than nullopt.
    EXPECT_EQ(regions.regionOf("1399999"), "其他");
    EXPECT_EQ(regions.regionOf(""), "其他");
}

TEST(ExportCommand, RegionExportOfADamagedDatabaseWritesNoFile)
{
    test::TempDir dir;
    test::createDamagedClassification(dir.file("data.mdb"));
    const std::string base = (dir.path() / "out").string();
    // The first segment's region reads; the last lies past the damage.
    const auto r = runCommand({"export", "region", "--to", base},
                              "13000001234\n13000011234\n13199991234\n", dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The message names the database path, followed by the reason.
    EXPECT_TRUE(r.err.starts_with("qorvane: cannot read " + dir.file("data.mdb").string() + ": "))
        << r.err;
    // Only data.mdb is in the folder, so not even a partial export file was left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ClassificationRegions, EveryLookupFailsOnceTheTableCannotBeRead)
{
    // Past the queries one at a time the whole table is read, and that read meets the damage.
    test::TempDir dir;
    test::createDamagedClassification(dir.file("data.mdb"));
    Database db;
    ASSERT_TRUE(db.open(dir.file("data.mdb")));
    ClassificationRegions regions(db);
    EXPECT_EQ(regions.regionOf("1300000"), "北京市");
    std::size_t answered = 1;
    // The same segment is asked for until a lookup returns nullopt. The 5000 bound stops the loop
    // if it never fails.
    while (regions.regionOf("1300001") && answered < 5000)
        ++answered;
    EXPECT_LT(answered, 5000u);
    EXPECT_FALSE(regions.failure().empty());
    // Once the read has failed, even a segment answered before gives nullopt.
    EXPECT_EQ(regions.regionOf("1300000"), std::nullopt);
}

} // namespace
} // namespace qorvane
