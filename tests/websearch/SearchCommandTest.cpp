#include "websearch/SearchCommand.h"

#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "db/DataMdb.h"
#include "db/DbFixture.h"
#include "support/LocalHttpServer.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "websearch/SearchTaskTable.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;

class SearchCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.page("/start.html", "<a href=\"" + site.url("/a.html") + "\">a</a> <a href=\"" +
                                     site.url("/b.html") + "\">b</a>");
        site.page("/a.html", "13800000001 x13800000002");
        site.page("/b.html", "13900000003");
        site.start();
        auto results = [this](const httplib::Request&, httplib::Response& res) {
            res.set_content("<a href=\"" + site.url("/a.html") + "\">a</a>", "text/html");
        };
        for (const char* path : {"/s", "/q", "/web"})
            engines.get(path, results);
        engines.start();
        const std::string host = engines.host();
        dir.write("sys.ini", "[搜索引擎]\r\n百度=" + host + "\r\n雅虎=" + host +
                                 "\r\n搜搜=" + host + "\r\n搜狗=" + host + "\r\n");
        test::createDatabase(dir.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
        Database db = openDataMdb(ProgramDir(dir.path()));
        insertSearchTask(db, {"站点", "3", "", site.url("/start.html"), "", "", "2"});
        insertSearchTask(db, {"关键字", "2", "上海", SearchTask::kKeywordSearch, "", "", "2"});
    }

    test::CommandResult search(std::vector<std::string> args, const CrawlTiming& timing)
    {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        CommandIo io{in, out, err, ProgramDir(dir.path())};
        int code = runSearchCommand(args, io, timing);
        return {code, out.str(), err.str()};
    }

    static std::multiset<std::string> lines(const std::string& text)
    {
        std::multiset<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            all.insert(line);
        return all;
    }

    test::LocalHttpServer site;
    test::LocalHttpServer engines;
    test::TempDir dir;
};

TEST_F(SearchCommandTest, CustomTaskPrintsEveryNumberWithItsPageAndEnds)
{
    // Through the command table, with the real waits: the run ends once the queue is drained.
    auto result = test::runCommand({"search", "站点"}, "", dir.path());
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(lines(result.out),
              (std::multiset<std::string>{"13800000001\t" + site.url("/a.html"),
                                          "13800000002\t" + site.url("/a.html"),
                                          "13900000003\t" + site.url("/b.html")}));
}

TEST_F(SearchCommandTest, OutputThatCannotBeWrittenEndsTheRunAsAFailure)
{
    // Without --for: the run ends because its numbers can go nowhere.
    auto result = test::runCommandIntoFullDevice({"search", "站点"}, "", dir.path());
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.err, "qorvane: cannot write the output\n");
}

TEST_F(SearchCommandTest, GeneralTaskEndsWhenTheWalksAreDoneAndTheQueueIsDrained)
{
    CrawlTiming timing;
    timing.producerStartWait = timing.workerStartWait = timing.linkWait = 1ms;
    timing.queueEmptyWait = timing.queueLockedWait = timing.fetchPause = 5ms;
    timing.resultPages = 3;
    auto result = search({"关键字"}, timing);
    EXPECT_EQ(result.code, 0) << result.err;
    // The four engines list a.html; however often it was queued, it gives only its numbers.
    auto found = lines(result.out);
    EXPECT_GE(found.size(), 2u);
    EXPECT_EQ((std::set<std::string>(found.begin(), found.end())),
              (std::set<std::string>{"13800000001\t" + site.url("/a.html"),
                                     "13800000002\t" + site.url("/a.html")}));
}

TEST_F(SearchCommandTest, ForSecondsEndsARunThatWouldGoOn)
{
    CrawlTiming slow;
    slow.fetchPause = 3600s; // the workers never get to fetch
    auto result = search({"站点", "--for", "1"}, slow);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "");
}

TEST_F(SearchCommandTest, RefusesBadArgumentsAndUnknownTasks)
{
    EXPECT_EQ(search({}, {}).code, 2);
    EXPECT_EQ(search({"站点", "--for", "x"}, {}).code, 2);
    EXPECT_EQ(search({"站点", "extra"}, {}).code, 2);
    auto unknown = search({"没有"}, {});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("没有"), std::string::npos);

    test::TempDir empty;
    auto result = test::runCommand({"search", "站点"}, "", empty.path());
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("data.mdb"), std::string::npos);
}

} // namespace
} // namespace qorvane
