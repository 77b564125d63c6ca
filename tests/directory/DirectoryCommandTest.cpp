#include <atomic>
#include <csignal>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/InterruptGuard.h"
#include "db/DataMdb.h"
#include "db/DbFixture.h"
#include "directory/DirectoryFixtures.h"
#include "directory/WorkbookReader.h"
#include "support/ChildProcess.h"
#include "support/LocalHttpServer.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

TEST(DirectoryCommand, RunsTheStoredTaskAndWritesItsRecords)
{
    test::LocalHttpServer server;
    test::serveAlibabaSearch(server);
    server.page("/company/detail/ID-shop2.html", test::directoryPage("alibaba-detail.html"));
    server.page("/company/detail/contact/shop3.html", test::directoryPage("alibaba-contact.html"));
    server.start();

    test::TempDir dir;
    dir.write("sys.ini", "[企业名录]\r\n阿里巴巴=" + server.host() +
                             "\r\n阿里巴巴域名=" + server.host() + "\r\n");
    const std::string url = server.url("/search/company_search.htm?keywords=x");
    test::createDatabase(
        dir.file("data.mdb"),
        {"CREATE TABLE 企业名录 (任务名 TEXT, 关键字 TEXT, 采集数量 TEXT, "
         "完成数量 TEXT, 进度 TEXT, 备注 TEXT, url TEXT)",
         "INSERT INTO 企业名录 VALUES ('别的', 'k', '9', '0', '0', '', 'http://x')",
         "INSERT INTO 企业名录 VALUES ('机械', 'x', '3', '0', '0', '', '" + url + "')"});

    // Written through a symbolic link to its target, which the link keeps naming.
    std::filesystem::create_directory(dir.file("records"));
    std::filesystem::create_symlink("records/机械.xls", dir.file("link.xls"));
    const auto out = dir.file("link.xls").string();
    auto r = test::runCommand({"directory", "机械", "--out", out, "--for", "60"}, {}, dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wrote 3 records to " + out + "\n");
    EXPECT_TRUE(std::filesystem::is_symlink(out));
    const auto sheets = test::readXls(dir.file("records/机械.xls"));
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 4u);
    EXPECT_EQ(sheets[0].rows[0][1], "公司名称");

    // --for ends the run: nothing more than the time allows, still a workbook.
    const auto xlsx = dir.file("quick.xlsx").string();
    r = test::runCommand({"directory", "机械", "--out", xlsx, "--for", "0.001"}, {}, dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::readXlsx(xlsx).size(), 1u);
}

TEST(DirectoryCommand, NoConnectionIsSaidAndNothingWritten)
{
    // Nothing listens on port 1: no page of the task can be fetched.
    test::TempDir dir;
    test::createDatabase(dir.file("data.mdb"),
                         {"CREATE TABLE 企业名录 (任务名 TEXT, 关键字 TEXT, 采集数量 TEXT, "
                          "完成数量 TEXT, 进度 TEXT, 备注 TEXT, url TEXT)",
                          "INSERT INTO 企业名录 VALUES ('机械', 'x', '3', '0', '0', '', "
                          "'http://127.0.0.1:1/search/company_search.htm?keywords=x')"});
    const auto out = dir.file("机械.xls").string();
    auto r = test::runCommand({"directory", "机械", "--out", out, "--for", "60"}, {}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("could not reach 127.0.0.1"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(std::filesystem::exists(out)); // no empty workbook, as if there were no data
}

TEST(DirectoryCommand, Refusals)
{
    test::TempDir dir;
    EXPECT_EQ(test::runCommand({"directory", "t"}, {}, dir.path()).code, 2);
    EXPECT_EQ(test::runCommand({"directory", "--out", "x.xls"}, {}, dir.path()).code, 2);
    // --for takes plain seconds above 0 and within a century; nothing is opened or written
    // for any other.
    for (const char* seconds : {"soon",  "nan",   "NaN", "inf",        "-inf",
                                "1e300", "1e3",   "0",   "0.0",        "-1",
                                "+5",    " 5",    "5 ",  "0x10",       ".5",
                                "5.",    "1.2.3", "",    "3153600001", "99999999999999999999"}) {
        const auto r = test::runCommand({"directory", "t", "--out", "x.xls", "--for", seconds}, {},
                                        dir.path());
        EXPECT_EQ(r.code, 2) << seconds;
        EXPECT_NE(r.err.find("--for"), std::string::npos) << seconds;
    }
    // No data.mdb: the database warning, naming its whole path, and nothing written.
    auto r = test::runCommand({"directory", "t", "--out", "x.xls"}, {}, dir.path());
    EXPECT_EQ(r.code, 1);
    const std::string databaseFailure =
        "qorvane: 连接数据库失败！请检查数据库文件【" + dir.file("data.mdb").string() + "】\n";
    EXPECT_EQ(r.err, databaseFailure);

    // A workbook that could not be written there is refused before the crawl: a FIFO (renamed
    // over, it once became a regular file and the command said it wrote), a folder, a missing
    // folder.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.xls"));
    const std::pair<std::string, std::string> places[] = {
        {dir.file("fifo").string(), "not a regular file"},
        {dir.file("folder.xls").string(), "Is a directory"},
        {dir.file("missing/x.xls").string(), "No such file or directory"},
    };
    for (const auto& [place, why] : places) {
        r = test::runCommand({"directory", "t", "--out", place}, {}, dir.path());
        EXPECT_EQ(r.code, 1) << place;
        EXPECT_EQ(r.err, "qorvane: cannot write " + place + ": " + why + "\n");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
    test::createDatabase(dir.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
    r = test::runCommand({"directory", "t", "--out", "x.xls"}, {}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qorvane: no directory task named t\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.xls")));

    // A task table that cannot be read is no silent failure.
    std::filesystem::remove(dir.file("data.mdb"));
    std::string inserts = "INSERT INTO 企业名录 VALUES ";
    for (int i = 0; i < 3000; ++i)
        inserts +=
            std::string(i ? "," : "") + "('t" + std::to_string(i) +
            "','k','9','0','0','','http://directory.example/search?keywords=" + std::to_string(i) +
            "')";
    test::createDatabase(dir.file("data.mdb"),
                         {"CREATE TABLE 企业名录 (任务名 TEXT, 关键字 TEXT, "
                          "采集数量 TEXT, 完成数量 TEXT, 进度 TEXT, 备注 TEXT, url TEXT)",
                          inserts});
    test::damageMiddlePages(dir.file("data.mdb"));
    r = test::runCommand({"directory", "t0", "--out", "x.xls"}, {}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, databaseFailure);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.xls")));
}

// Ctrl-C or SIGTERM ends the crawl as it ends `search`: the records found so far are written,
// and the command exits 130.
TEST(DirectoryCommand, AnInterruptWritesTheRecordsFoundAndExits130)
{
    test::LocalHttpServer server;
    test::serveAlibabaSearch(server);
    // The other companies never answer: the run goes on until it is interrupted.
    std::atomic<int> stalled{0};
    for (const char* path : {"/company/detail/ID-shop2.html", "/company/detail/contact/shop3.html"})
        server.get(path, [&](const httplib::Request&, httplib::Response& res) {
            ++stalled;
            server.stall(std::chrono::minutes(5));
            res.set_content("", "text/html");
        });
    server.start();

    test::TempDir dir;
    dir.write("sys.ini", "[企业名录]\r\n阿里巴巴=" + server.host() +
                             "\r\n阿里巴巴域名=" + server.host() + "\r\n");
    test::createDatabase(dir.file("data.mdb"),
                         {"CREATE TABLE 企业名录 (任务名 TEXT, 关键字 TEXT, 采集数量 TEXT, "
                          "完成数量 TEXT, 进度 TEXT, 备注 TEXT, url TEXT)",
                          "INSERT INTO 企业名录 VALUES ('机械', 'x', '9', '0', '0', '', '" +
                              server.url("/search/company_search.htm?keywords=x") + "')"});
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const auto out = dir.file("机械" + std::to_string(signal) + ".xls");
        const int before = stalled;
        test::ChildProcess run(test::kQorvaneBinary, {"directory", "机械", "--out", out.string()},
                               {.dir = dir.path(), .out = dir.file("out"), .err = dir.file("err")});
        // The first parser has added shop1's record once it asks for the next company.
        ASSERT_TRUE(test::waitUntil([&] { return stalled > before; })) << dir.read("err");
        run.signal(signal);
        EXPECT_EQ(run.wait(), InterruptGuard::kExitCode) << dir.read("err");
        EXPECT_EQ(dir.read("out"), "wrote 1 records to " + out.string() + "\n");
        const auto sheets = test::readXls(out);
        ASSERT_EQ(sheets.size(), 1u);
        ASSERT_EQ(sheets[0].rows.size(), 2u);
        EXPECT_EQ(sheets[0].rows[1][0], "1");
    }
}

} // namespace
} // namespace qorvane
