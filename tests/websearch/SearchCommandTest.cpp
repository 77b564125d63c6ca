#include "websearch/SearchCommand.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <streambuf>

#include <gtest/gtest.h>

#include "db/DataMdb.h"
#include "db/DbFixture.h"
#include "support/LocalHttpServer.h"
#include "support/RunCommand.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"
#include "websearch/ClassicEngines.h"
#include "websearch/RelativeSite.h"
#include "websearch/SearchTaskTable.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;

/// Every wait shortened, so that a whole crawl takes a moment.
CrawlTiming quick()
{
    CrawlTiming timing;
    timing.producerStartWait = timing.workerStartWait = timing.linkWait = 1ms;
    timing.queueEmptyWait = timing.queueLockedWait = timing.fetchPause = 5ms;
    timing.resultPages = 3;
    return timing;
}

/// Output that is counted and let go: what the command prints should not be what is measured.
class CountingBuffer : public std::streambuf {
public:
    std::size_t bytes = 0;
    std::size_t lines = 0;

protected:
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof()) {
            ++bytes;
            lines += c == '\n';
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        bytes += static_cast<std::size_t>(n);
        lines += static_cast<std::size_t>(std::count(s, s + n, '\n'));
        return n;
    }
};

/// A kilobyte figure of /proc/self/status ("VmRSS:", "VmHWM:").
long statusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key))
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

class SearchCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.page("/start.html", "<a href=\"" + site.url("/a.html") + "\">a</a> <a href=\"" +
                                     site.url("/b.html") + "\">b</a>");
        site.page("/a.html", "13800000001 x13800000002");
        site.page("/b.html", "13900000003");
        // One page of 100,000 numbers behind a link of about 4,000 characters.
        site.page("/big-start.html", "<a href=\"big/" + std::string(4000, 'x') + "\">big</a>");
        site.get("/big/x+", [](const httplib::Request&, httplib::Response& res) {
            std::string body;
            body.reserve(kBigPageNumbers * 12);
            for (long long i = 0; i < kBigPageNumbers; ++i)
                body += std::to_string(13800000000LL + i) + " ";
            res.set_content(body, "text/html");
        });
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
        // The engines of 2012 on those hosts, as an old settings file has them.
        dir.write("engines.ini", test::classicEnginesIni());
        test::createDatabase(dir.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
        Database db = openDataMdb(ProgramDir(dir.path()));
        insertSearchTask(db, {"站点", "3", "", site.url("/start.html"), "", "", "2"});
        insertSearchTask(db, {"关键字", "2", "上海", SearchTask::kKeywordSearch, "", "", "2"});
        insertSearchTask(db, {"相对", "3", SearchTask::kSiteOnly, relative.start(), "", "", "3"});
        insertSearchTask(db, {"大页", "1", "", site.url("/big-start.html"), "", "", "2"});
    }

    static constexpr long long kBigPageNumbers = 100000;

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
    test::RelativeSite relative{site};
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

TEST_F(SearchCommandTest, SiteOfRelativeLinksPrintsTheNumbersOfEveryPage)
{
    auto result = search({"相对"}, quick());
    EXPECT_EQ(result.code, 0) << result.err;
    std::vector<std::pair<std::string, std::string>> rows;
    for (const std::string& line : lines(result.out)) {
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    test::expectEveryPageOncePerFetch(rows, relative.pages());
}

TEST_F(SearchCommandTest, ManyNumbersBehindALongLinkTakeBoundedMemory)
{
    // From here the process's peak resident memory is measured; a kernel that cannot reset
    // it leaves the start-up's peak in, which only makes the bound harder to keep.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKb("VmRSS:");
    ASSERT_GT(before, 0);

    std::istringstream in;
    CountingBuffer counted;
    std::ostream out(&counted);
    std::ostringstream err;
    CommandIo io{in, out, err, ProgramDir(dir.path())};
    EXPECT_EQ(runSearchCommand(std::vector<std::string>{"大页"}, io, quick()), 0) << err.str();
    const long grownKb = statusKb("VmHWM:") - before;

    const std::size_t link = site.url("/big/").size() + 4000;
    EXPECT_EQ(counted.lines, static_cast<std::size_t>(kBigPageNumbers));
    EXPECT_EQ(counted.bytes, static_cast<std::size_t>(kBigPageNumbers) * (12 + link + 1));
    // A copy of the address in each row, or in each row waiting to be printed, would take
    // 100,000 × 4 kB = 400 MB more; shared, the rows, the page and its numbers take some 40 MB.
    if (test::kMemoryBoundsHold) {
        EXPECT_LT(grownKb, 100 * 1024) << "grew by " << grownKb << " kB";
    }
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
    auto result = search({"关键字"}, quick());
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
    auto result = search({"站点", "--for", "0.5"}, slow);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "");
}

TEST_F(SearchCommandTest, RefusesBadArgumentsAndUnknownTasks)
{
    EXPECT_EQ(search({}, {}).code, 2);
    // --for reads as the directory command reads it: plain seconds, fractions too.
    for (const char* seconds : {"x", "1e3", "0", "-1", " 5", "inf", "3153600001"}) {
        const auto refused = search({"站点", "--for", seconds}, {});
        EXPECT_EQ(refused.code, 2) << seconds;
        EXPECT_NE(refused.err.find("--for"), std::string::npos) << seconds;
    }
    EXPECT_EQ(search({"站点", "extra"}, {}).code, 2);
    auto unknown = search({"没有"}, {});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("没有"), std::string::npos);

    test::TempDir empty;
    auto result = test::runCommand({"search", "站点"}, "", empty.path());
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("data.mdb"), std::string::npos);
}

TEST_F(SearchCommandTest, GeneralTaskTellsWhatEachEngineDidAndWhenNothingAnswered)
{
    // The old engines walk their three result pages and say so. Which engine queued the one
    // result that all four list depends on who came first.
    auto walked = search({"关键字"}, quick());
    EXPECT_EQ(walked.code, 0) << walked.err;
    for (const char* engine : {"百度（经典）", "雅虎", "搜搜", "搜狗（经典）"}) {
        const std::size_t at =
            walked.err.find(std::string("qorvane: ") + engine + "：结果页 3，地址 ");
        ASSERT_NE(at, std::string::npos) << walked.err;
        EXPECT_EQ(walked.err.substr(walked.err.find('\n', at) - 18, 19), "已到结果末页\n");
    }

    // No engine on: nothing starts.
    dir.write("engines.ini", "[关]\n启用=0\n地址=http://e.test/?q={关键词}\n");
    auto none = search({"关键字"}, quick());
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("no search engine"), std::string::npos) << none.err;

    // A proxy that does not answer: not one page, and the command says why and fails.
    dir.write("engines.ini", "[远]\n地址=http://engine.test/s?q={关键词}&p={页值}\n"
                             "结果=//a/@href\n间隔秒=0\n");
    dir.write("sys.ini", "[搜索引擎]\r\n代理=http://127.0.0.1:1\r\n");
    auto unreachable = search({"关键字"}, quick());
    EXPECT_EQ(unreachable.code, 1);
    EXPECT_EQ(unreachable.out, "");
    EXPECT_NE(unreachable.err.find("远：结果页 0，地址 0，无法连接"), std::string::npos)
        << unreachable.err;
    EXPECT_NE(unreachable.err.find("无法连接代理服务器 http://127.0.0.1:1"), std::string::npos)
        << unreachable.err;
}

} // namespace
} // namespace qorvane
