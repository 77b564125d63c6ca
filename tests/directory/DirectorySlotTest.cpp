#include "directory/DirectorySlot.h"

#include <set>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "directory/DirectoryFixtures.h"
#include "directory/DirectoryQuery.h"
#include "directory/DirectorySearch.h"
#include "support/FakePrompts.h"
#include "support/LocalHttpServer.h"

namespace qorvane {
namespace {

using test::waitUntil;
using Texts = std::vector<std::string>;

/// A loopback directory: Alibaba result pages and company pages on one host, which is also
/// the Alibaba domain, and HC360 pages with business cards on two names of the host.
class DirectoryCrawlTest : public testing::Test {
protected:
    DirectoryCrawlTest()
    {
        server.get("/search/company_search.htm", [this](const httplib::Request& req,
                                                        httplib::Response& res) {
            std::string page;
            if (req.has_param("beginPage"))
                page = test::directoryPage("empty-results.html");
            else if (req.get_param_value("keywords") == "one")
                page = utf8ToGb18030("共找到<em>3</em>条符合 中工商注册年份 <a href=\"http://" +
                                     server.host() +
                                     "/athena/contact/shop1.html\">x</a> 每页显示数量");
            else
                page = test::directoryPage("alibaba-results.html", {{"{HOST}", server.host()}});
            res.set_content(page, "text/html");
        });
        server.page("/athena/contact/shop1.html", test::directoryPage("alibaba-athena.html"));
        server.page("/company/detail/ID-shop2.html", test::directoryPage("alibaba-detail.html"));
        server.page("/company/detail/contact/shop3.html",
                    test::directoryPage("alibaba-contact.html"));
        server.get("/cgi-bin/iframe_ls.cgi", [this](const httplib::Request& req,
                                                    httplib::Response& res) {
            const std::string local = "localhost:" + std::to_string(server.port());
            res.set_content(req.has_param("e")
                                ? test::directoryPage("empty-results.html")
                                : test::directoryPage("hc360-results.html",
                                                      {{"{H1}", server.host()}, {"{H2}", local}}),
                            "text/html");
        });
        server.page("/pubinfo/businesscard.html", test::directoryPage("hc360-card.html"));
        server.start();
    }

    /// A task row for `keyword` on `site` that expects `collect` records.
    DirectoryTask task(DirectorySite site, const std::string& keyword, const std::string& collect)
    {
        DirectoryQueryInput in;
        in.site = site;
        in.keyword = keyword;
        in.year = 2012;
        DirectoryTask t;
        t.name = keyword;
        t.keyword = keyword;
        t.collect = collect;
        t.url = buildDirectoryQuery(in, hosts);
        return t;
    }

    /// Starts row `row` with every record parser at once.
    void start(std::size_t row)
    {
        ASSERT_TRUE(search.start(row, fakes.messages));
        while (search.slot(static_cast<int>(row) + 1).launchParser()) {
        }
    }

    std::string cell(std::size_t row, DirectoryTask::Column column)
    {
        return search.tasks().cell(row, column);
    }

    /// The result pages asked for, by their paging value ("" for page 1).
    std::multiset<std::string> pagesAsked(const std::string& key)
    {
        std::multiset<std::string> pages;
        for (const std::string& target : server.requests()) {
            if (target.find("search/company_search") == std::string::npos &&
                target.find("iframe_ls.cgi") == std::string::npos)
                continue;
            const std::size_t at = target.find("&" + key + "=");
            pages.insert(at == std::string::npos ? "" : target.substr(at + key.size() + 2));
        }
        return pages;
    }

    test::LocalHttpServer server;
    DirectoryHosts hosts{server.host(), server.host(), server.host()};
    test::FakePrompts fakes;
    DirectorySearch search{ProgramDir("."), hosts, test::quickTiming()};
};

TEST_F(DirectoryCrawlTest, OneOfThreeShows33PercentAndPauseEndsThePausedWay)
{
    search.addTask(task(DirectorySite::Alibaba, "one", "3"));
    DirectorySlot& slot = search.slot(1);
    start(0);
    EXPECT_EQ(cell(0, DirectoryTask::Status), "搜索中");
    ASSERT_TRUE(waitUntil([&] { return slot.drained() && slot.records().size() == 1; }));
    EXPECT_EQ(cell(0, DirectoryTask::Done), "1");
    EXPECT_EQ(cell(0, DirectoryTask::Progress), "33.33%");
    EXPECT_EQ(slot.records().at(0).company, "杭州某某纺织有限公司");
    EXPECT_EQ(slot.lastFetchedUrl(), "http://" + server.host() + "/athena/contact/shop1.html");
    // The companies ran out before 采集数量: the task keeps searching until paused.
    EXPECT_EQ(cell(0, DirectoryTask::Status), "搜索中");

    search.pause(0);
    ASSERT_TRUE(waitUntil([&] { return cell(0, DirectoryTask::Status) == "暂停"; }));
    EXPECT_FALSE(slot.running());
    EXPECT_TRUE(fakes.messages.shown.empty()); // 完成数量 was "0": no restart question

    // "清空数据" empties the list; 完成数量 and 进度 stay.
    search.clearRecords(1);
    EXPECT_EQ(slot.records().size(), 0u);
    EXPECT_EQ(cell(0, DirectoryTask::Done), "1");

    // Restart answered No: the list is emptied, counting goes on from the old 完成数量. The old
    // run is gone before the question is asked: nothing of it can write while it is open.
    fakes.messages.answerNext(MessageAnswer::No);
    bool oldRunGone = false;
    fakes.messages.whileShown = [&](const test::FakeMessageBox::Shown&) {
        oldRunGone = !slot.running() && slot.parsersStarted() == 0;
    };
    start(0);
    EXPECT_TRUE(oldRunGone);
    fakes.messages.whileShown = nullptr;
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].text, "是否重新开始搜索？");
    EXPECT_EQ(fakes.messages.shown[0].buttons, MessageButtons::YesNo);
    ASSERT_TRUE(waitUntil([&] { return slot.drained() && slot.records().size() == 1; }));
    EXPECT_EQ(cell(0, DirectoryTask::Done), "2");
    EXPECT_EQ(cell(0, DirectoryTask::Progress), "66.67%");

    // Answered Yes, the counters start from "0" again.
    search.pause(0);
    start(0);
    ASSERT_TRUE(waitUntil([&] { return slot.drained() && slot.records().size() == 1; }));
    EXPECT_EQ(cell(0, DirectoryTask::Done), "1");
}

TEST_F(DirectoryCrawlTest, ReachingTheCountEndsTheRunAsFinished)
{
    search.addTask(task(DirectorySite::Alibaba, "机械", "3"));
    DirectorySlot& slot = search.slot(1);
    // Paused before anything came, then started again: the run still ends "完成".
    start(0);
    search.pause(0);
    start(0);
    ASSERT_TRUE(waitUntil([&] { return cell(0, DirectoryTask::Status) == "完成"; }));
    EXPECT_EQ(cell(0, DirectoryTask::Done), "3");
    EXPECT_EQ(cell(0, DirectoryTask::Progress), "100%");
    std::set<std::string> companies;
    for (const CompanyRecord& record : slot.records().rows(0, 10))
        companies.insert(record.company);
    EXPECT_EQ(companies, (std::set<std::string>{"杭州某某纺织有限公司", "深圳某某电子有限公司",
                                                "上海某某贸易有限公司"}));
    EXPECT_FALSE(slot.running());
    EXPECT_EQ(buttonsForStatus("完成"), (DirectoryButtons{true, false, false}));
    EXPECT_EQ(buttonsForStatus("搜索中"), (DirectoryButtons{false, true, true}));
}

TEST(DirectoryTaskList, TheCountIsAHardLimit)
{
    // Parsers that finish after the count is reached are refused here, whatever their timing.
    DirectoryTaskList tasks;
    DirectoryTask task;
    task.collect = "2";
    task.done = "1";
    tasks.append(task);
    const auto second = tasks.countRecord(0, 1);
    EXPECT_TRUE(second.counted);
    EXPECT_EQ(second.done, 2);
    const auto third = tasks.countRecord(0, 2);
    EXPECT_FALSE(third.counted);
    EXPECT_EQ(third.done, 2);
    EXPECT_EQ(tasks.cell(0, DirectoryTask::Done), "2");
    EXPECT_FALSE(tasks.countRecord(5, 1).counted); // no such row
}

TEST_F(DirectoryCrawlTest, ThirtyResultsWalkPagesTwoToTwelveThenStop)
{
    search.addTask(task(DirectorySite::Alibaba, "机械", "30"));
    DirectorySlot& slot = search.slot(1);
    start(0);
    ASSERT_TRUE(waitUntil([&] { return slot.drained(); }));
    EXPECT_EQ(slot.records().size(), 3u);
    EXPECT_EQ(pagesAsked("beginPage"), (std::multiset<std::string>{"", "2", "3", "4", "5", "6", "7",
                                                                   "8", "9", "10", "11", "12"}));

    const std::uint64_t ticket = *search.stop(0);
    EXPECT_TRUE(slot.stopPending());
    ASSERT_TRUE(waitUntil([&] { return cell(0, DirectoryTask::Status) == "停止"; }));
    search.completeStop(0, ticket);
    EXPECT_FALSE(slot.stopPending());
    EXPECT_EQ(slot.parsersStarted(), 0); // the run is let go
    EXPECT_EQ(cell(0, DirectoryTask::Status), "停止");
}

TEST_F(DirectoryCrawlTest, AStopCompletedAfterARestartLeavesTheNewRun)
{
    search.addTask(task(DirectorySite::Alibaba, "机械", "30"));
    start(0);
    const std::uint64_t ticket = *search.stop(0);
    start(0); // started again within the grace
    search.completeStop(0, ticket);
    EXPECT_TRUE(search.slot(1).running());
    EXPECT_EQ(cell(0, DirectoryTask::Status), "搜索中");
}

TEST_F(DirectoryCrawlTest, PageOneOnlyWhileLessThanAPageIsCounted)
{
    auto t = task(DirectorySite::Alibaba, "机械", "100");
    t.done = "24";
    search.addTask(t);
    fakes.messages.answerNext(MessageAnswer::No);
    start(0);
    ASSERT_TRUE(waitUntil([&] { return search.slot(1).drained(); }));
    const auto pages = pagesAsked("beginPage");
    EXPECT_EQ(pages.count(""), 0u);
    EXPECT_EQ(pages.count("2"), 1u);
    EXPECT_EQ(pages.count("15"), 1u); // 100 / 24 + 10 pages after the first
    EXPECT_EQ(pages.count("16"), 0u);
    EXPECT_EQ(search.slot(1).records().size(), 0u);
}

TEST_F(DirectoryCrawlTest, Hc360CardsOfEveryCompanyHost)
{
    hosts = DirectoryHosts(server.host(), server.host(), "alibaba.invalid");
    DirectorySearch hc(ProgramDir("."), hosts, test::quickTiming());
    hc.addTask(task(DirectorySite::Hc360, "阀门", "56"));
    hc.addTask(task(DirectorySite::Hc360, "阀门", "56"));
    ASSERT_TRUE(hc.start(0, fakes.messages));
    ASSERT_TRUE(hc.start(1, fakes.messages));
    for (int s : {1, 2}) {
        while (hc.slot(s).launchParser()) {
        }
    }
    for (int s : {1, 2})
        ASSERT_TRUE(waitUntil([&] { return hc.slot(s).drained(); }));
    // Two hosts link their company page: two business cards, each a full record.
    ASSERT_EQ(hc.slot(1).records().size(), 2u);
    EXPECT_EQ(hc.slot(1).records().at(1).mobile, "13812345678");
    EXPECT_EQ(hc.tasks().cell(0, DirectoryTask::Progress), "3.57%");
    const auto pages = pagesAsked("e");
    for (const char* e : {"25", "49", "73", "289"})
        EXPECT_EQ(pages.count(e), 2u) << e; // 56 / 24 + 10 pages after the first, per task
    EXPECT_EQ(pages.count("313"), 0u);

    // Stopping the first task leaves the second one running.
    const std::uint64_t ticket = *hc.stop(0);
    hc.completeStop(0, ticket);
    EXPECT_EQ(hc.tasks().cell(0, DirectoryTask::Status), "停止");
    EXPECT_EQ(hc.tasks().cell(1, DirectoryTask::Status), "搜索中");
    EXPECT_TRUE(hc.slot(2).running());
}

} // namespace
} // namespace qorvane
