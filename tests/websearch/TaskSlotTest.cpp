/*
 * Exercises TaskSlot, which runs one search task on worker threads and gathers phone numbers
 * together with the page each was found on. The fixture starts three loopback servers: one answers
 * the engines' result requests, one is the searched site with its linked, slow and faulty pages,
 * and one stands for an outside domain. A test starts a slot with a keyword task (general) or an
 * address-list task (custom), waits through waitUntil for a status or a count, and then checks the
 * rows, the requests each server received and the statuses a StatusLog recorded. A running slot is
 * ended with stop followed by completeStop, after which its status reads Stopped.
 */
#include "websearch/TaskSlot.h"

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "crawl/RunReaper.h"
#include "support/LocalHttpServer.h"
#include "support/WaitUntil.h"
#include "websearch/QuickCrawl.h"
#include "websearch/RelativeSite.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;
using test::Found;
using test::found;
using test::LocalHttpServer;
using test::waitUntil;

// Short crawl timings for every slot here; tests that need other bounds copy them and change
// single fields.
CrawlTiming quick()
{
    return test::quickCrawl();
}

/// Every row as (number, page), repeats kept.
std::vector<std::pair<std::string, std::string>> rowsOf(const TaskSlot& slot)
{
    std::vector<std::pair<std::string, std::string>> rows;
    // size() is read once, so rows that a still-running worker appends during the call are left
    // out.
    for (const auto& row : slot.results().rows(0, slot.results().size()))
        rows.emplace_back(row.number, row.url());
    return rows;
}

/// Records the statuses a slot goes through, in order, without repeats.
struct StatusLog {
    std::mutex mutex;
    std::vector<SlotStatus> seen;
    void listen(TaskSlot& slot)
    {
        // The listener runs on the slot's threads, hence the lock; it reads the current status
        // itself, so several calls that see the same status leave a single entry.
        slot.setListener([this, &slot] {
            std::lock_guard lock(mutex);
            SlotStatus now = slot.status();
            if (seen.empty() || seen.back() != now)
                seen.push_back(now);
        });
    }
    // Returns a copy taken under the lock, so a test can compare it while workers may still
    // append.
    std::vector<SlotStatus> get()
    {
        std::lock_guard lock(mutex);
        return seen;
    }
};

class TaskSlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engines: page 1 of every keyword lists two pages of the site, the engine's own
        // address and a Google link; later pages list nothing.
        auto results = [this](const httplib::Request& req, httplib::Response& res) {
            // Each engine family names its page parameter differently and counts from 0 or 1; a
            // request is a first page when any of them holds its first value, and every other page
            // carries no links.
            bool first = req.get_param_value("pn") == "0" || req.get_param_value("b") == "0" ||
                         req.get_param_value("pg") == "0" || req.get_param_value("page") == "1";
            std::string body = "<html>no more results</html>";
            if (first)
                body = "<a href=\"" + site.url("/a.html") + "\">A</a> <a href=\"" +
                       site.url("/b.html") + "\">B</a> <a href=\"" + engines.url("/s?wd=more") +
                       "\">more</a> <a href=\"http://www.google.com/search?q=x\">g</a>" +
                       " <a href=\"/s?wd=relative\">next</a>";
            res.set_content(body, "text/html");
        };
        // All engines share this one server and handler, so their requests are told apart only by
        // path and query string.
        for (const char* path : {"/s", "/q", "/web"})
            engines.get(path, results);
        engines.start();
        for (Engine engine : kEngines)
            hosts.setHost(engine, engines.host());

        site.page("/a.html", "call 13800000001 <a href=\"" + site.url("/c.html") + "\">c</a>");
        // The second number is wedged between letters, and the general test still expects it
        // found.
        site.page("/b.html", "13800000002 and x15900000003y");
        site.page("/c.html", "18600000004 <a href=\"" + site.url("/d.html") + "\">d</a>");
        site.page("/d.html", "13700000005");
        // A site reached as "localhost", so that its domain differs from other loopback servers.
        std::string start = "<a href=\"" + local("/p1.html") + "\">1</a> <a href=\"" +
                            other.url("/off.html") + "\">off</a>";
        // Together with p1 these thirty pages make the 31 numbers that the last-slot and
        // blank-address tests count; for example i = 7 gives /n7.html holding 13900000007.
        for (int i = 1; i <= 30; ++i) {
            std::string n = std::to_string(i);
            start += " <a href=\"" + local("/n" + n + ".html") + "\">" + n + "</a>";
            site.page("/n" + n + ".html", "number " + std::to_string(13900000000LL + i));
        }
        site.page("/start.html", start);
        site.page("/p1.html", "13600000011 <a href=\"" + local("/p2.html") + "\">2</a>");
        site.page("/p2.html", "13600000012");
        site.page("/written-start.html", "<a href=\"" + local("/written.html") + "\">w</a>");
        // A number written in hyphenated groups beside a plain one; only the rule passed in
        // PagesAreSearchedWithTheRuleOfTheRun finds the grouped one.
        site.page("/written.html", "tel 177-1234-5678，手机 13800000001");
        site.get("/slow.html", [this](const httplib::Request&, httplib::Response& res) {
            // Stalls 600 ms before answering, longer than the 300 ms link deadline that
            // SlowSitePageGivesNoLinks sets, so its link to p1 is never followed.
            site.stall(600ms);
            res.set_content("<a href=\"" + local("/p1.html") + "\">1</a>", "text/html");
        });
        // Faulty pages, each ended by a bound of the fetch.
        site.get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the request far beyond any test's fetch timeout, so only that timeout ends it.
            site.stall(600s);
            res.set_content("13500000099", "text/html");
        });
        site.get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        site.get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        site.get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // Streams 64 KiB chunks with no end, so only the body cap ends this fetch; the chunk
            // is built once and reused by every call.
            res.set_chunked_content_provider("text/html", [](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, '1');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // Links the four faulty addresses and one good page, p2, whose number is the only one the
        // faulty-page test expects.
        site.page("/faulty.html", "<a href=\"" + local("/silent") + "\">s</a> <a href=\"" +
                                      local("/loop") + "\">l</a> <a href=\"" + local("/to-file") +
                                      "\">f</a> <a href=\"" + local("/endless") + "\">e</a> " +
                                      "<a href=\"" + local("/p2.html") + "\">ok</a>");
        site.start();
        other.page("/off.html", "13300000021");
        other.start();
    }

    // Builds site addresses under the name localhost; the site-only tests rely on such pages
    // sharing one domain that other's pages do not.
    std::string local(const std::string& path) const
    {
        return "http://localhost:" + std::to_string(site.port()) + path;
    }

    // A keyword task: the keyword line ends in CRLF, kKeywordSearch stands where site addresses
    // would go, and depth and threads stay strings as the task stores them.
    SearchTask general(const std::string& depth, const std::string& threads = "4")
    {
        return {"通用", threads, "上海 业主\r\n", SearchTask::kKeywordSearch, "", "", depth};
    }

    // An address-list task; kSiteOnly in the keyword field keeps the crawl to the start address's
    // domain, and an empty field lets it go anywhere.
    SearchTask custom(const std::string& urls, bool siteOnly, const std::string& depth = "2",
                      const std::string& threads = "3")
    {
        return {"自定义", threads, siteOnly ? SearchTask::kSiteOnly : "", urls, "", "", depth};
    }

    /// Runs a custom task to its end.
    void runToFinish(TaskSlot& slot, const SearchTask& task)
    {
        slot.start(task, hosts);
        // A failed ASSERT here returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return slot.status() == SlotStatus::Finished; }));
        // Once Finished is seen, the slot's run must already read kStopped.
        EXPECT_EQ(slot.runState(), TaskSlot::kStopped);
    }

    bool requested(const LocalHttpServer& server, const std::string& path)
    {
        // Matches the whole request target, query included, so a query with its parameters in
        // another order counts as not requested.
        auto all = server.requests();
        return std::find(all.begin(), all.end(), path) != all.end();
    }

    LocalHttpServer engines;
    LocalHttpServer site;
    LocalHttpServer other;
    // Maps every engine to the engines server; filled in SetUp and passed to each start.
    EngineHosts hosts;
};

TEST_F(TaskSlotTest, GeneralTaskWalksTheFourEnginesAndSearchesTheLinkedPages)
{
    StatusLog log; // outlives the slot, whose threads may still report
    TaskSlot slot(1, quick());
    log.listen(slot);
    // "完成" once the four walks are done, the queue is drained and no worker is mid-fetch.
    runToFinish(slot, general("2"));
    // runToFinish saw the status change, but the listener reports after it, so the log is waited
    // on as well.
    ASSERT_TRUE(waitUntil([&] { return log.get().back() == SlotStatus::Finished; }));
    EXPECT_STREQ(statusText(slot.status()), "完成");

    // Exactly the numbers of the two pages the results link to; b.html gives two rows.
    EXPECT_EQ(found(slot), (Found{{"13800000001", site.url("/a.html")},
                                  {"13800000002", site.url("/b.html")},
                                  {"15900000003", site.url("/b.html")}}));
    // Depth 2 follows no links: c.html is only linked from a searched page.
    EXPECT_FALSE(requested(site, "/c.html"));
    // The engines' own links are never queued, whether written whole or relative.
    EXPECT_FALSE(requested(engines, "/s?wd=more"));
    EXPECT_FALSE(requested(engines, "/s?wd=relative"));
    // The keyword percent-encoded in the two forms the engines receive: the /s walks carry kw, and
    // the /q and /web walks carry gbk.
    const std::string kw = "%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB";
    const std::string gbk = "%C9%CF%BA%A3%20%D2%B5%D6%F7";
    // Both pages of the two /s walks, and the second page of the /q walk (pg=1, after pg=0) and of
    // the /web walk (page=2, after page=1).
    for (const std::string& target :
         {"/s?wd=" + kw + "&pn=0&usm=4", "/s?wd=" + kw + "&pn=10&usm=4",
          "/s?p=" + kw + "&v=web&b=0", "/s?p=" + kw + "&v=web&b=10",
          "/q?w=" + gbk + "&lr=&sc=web&ch=w.p&num=10&gid=&cin=&site=&sf=&sd=&pg=1",
          "/web?sogou_submit=%CB%D1%B9%B7%CB%D1%CB%F7&query=" + gbk + "&page=2"})
        EXPECT_TRUE(requested(engines, target)) << target;
    EXPECT_EQ(engines.requestCount(), 8u); // two result pages of one keyword at four engines

    // No other status comes between start and finish.
    EXPECT_EQ(log.get(), (std::vector<SlotStatus>{SlotStatus::Searching, SlotStatus::Finished}));
}

TEST_F(TaskSlotTest, PagesAreSearchedWithTheRuleOfTheRun)
{
    const std::string page = local("/written.html");
    TaskSlot slot(3, quick());
    runToFinish(slot, custom(local("/written-start.html"), true));
    // Run without a rule, only the plain number is found.
    EXPECT_EQ(found(slot), (Found{{"13800000001", page}}));
    // The shipped settings: 13 to 19, numbers written in groups.
    slot.start(custom(local("/written-start.html"), true), hosts, RecognitionRule{0x3F8, true});
    ASSERT_TRUE(waitUntil([&] { return slot.status() == SlotStatus::Finished; }));
    // The grouped number is stored as eleven plain digits.
    EXPECT_EQ(found(slot), (Found{{"13800000001", page}, {"17712345678", page}}));
}

TEST_F(TaskSlotTest, DepthThreeFollowsTheLinksOfTheLinkedPages)
{
    TaskSlot slot(2, quick());
    slot.start(general("3"), hosts);
    // drained() rather than Finished: the linked pages' numbers are in once the queue is empty,
    // and the test then ends the walks itself.
    ASSERT_TRUE(waitUntil([&] { return slot.drained(); }));
    Found all = found(slot);
    EXPECT_TRUE(all.contains({"18600000004", site.url("/c.html")}));
    EXPECT_TRUE(all.contains({"13800000001", site.url("/a.html")}));
    slot.stop();
    slot.completeStop();
}

TEST_F(TaskSlotTest, CustomTaskSearchesEveryQueuedAddressBeforeItFinishes)
{
    StatusLog log;
    TaskSlot slot(3, quick());
    log.listen(slot);
    runToFinish(slot, custom(local("/start.html"), /*siteOnly=*/true));
    // The finishing worker reports right after it has set the status.
    ASSERT_TRUE(waitUntil([&] { return log.get().back() == SlotStatus::Finished; }));
    Found all = found(slot);
    for (int i = 1; i <= 30; ++i)
        EXPECT_TRUE(all.contains(
            {std::to_string(13900000000LL + i), local("/n" + std::to_string(i) + ".html")}));
    EXPECT_TRUE(all.contains({"13600000011", local("/p1.html")}));
    EXPECT_EQ(log.get(), (std::vector<SlotStatus>{SlotStatus::Searching, SlotStatus::Finished}));
    // Finished implies that nothing is left in the queue.
    EXPECT_EQ(slot.queued(), 0u);
}

TEST_F(TaskSlotTest, SiteOfRelativeLinksGivesTheNumbersOfEveryPageTheStartIncluded)
{
    LocalHttpServer server;
    test::RelativeSite relative(server);
    server.start();
    TaskSlot slot(2, quick());
    // Depth 3 searches the start, its links and their links.
    runToFinish(slot, custom(relative.start(), true, "3"));
    const auto rows = rowsOf(slot);
    test::expectEveryPageOncePerFetch(rows, relative.pages());
    // Nothing links back to the start page: it is searched once.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [&](const auto& row) { return row.second == relative.start(); }),
              2);
    EXPECT_FALSE(requested(server, "/site/never.html"));
}

TEST_F(TaskSlotTest, PagesInUtf8AndGbkGiveTheSameNumbers)
{
    // The same three numbers written with hyphens, in full-width digits, and split by ideographic
    // spaces.
    const std::string text =
        "联系：138-1234-5678，手机 １３９１２３４５６７８，电话 137\u30001234\u30005678";
    const std::string gbk = utf8ToGb18030(text);
    LocalHttpServer server;
    auto serve = [&](const std::string& path, const std::string& body, const char* type) {
        server.get(path, [body, type](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, type);
        });
    };
    // Five ways a page can state its encoding: in the header, in a meta tag, or not at all, for
    // both bodies.
    serve("/utf8-declared", text, "text/html; charset=utf-8");
    serve("/utf8", text, "text/html");
    serve("/gbk-declared", gbk, "text/html; charset=GBK");
    serve("/gbk-meta", "<head><meta charset=\"gb2312\"></head>" + gbk, "text/html");
    serve("/gbk", gbk, "text/html");
    server.start();
    const std::vector<std::string> pages = {"/utf8-declared", "/utf8", "/gbk-declared", "/gbk-meta",
                                            "/gbk"};
    std::string sites;
    for (const std::string& page : pages)
        sites += server.url(page) + "\r\n";

    TaskSlot slot(7, quick());
    slot.start(custom(sites, true), hosts, RecognitionRule{0x3F8, true});
    ASSERT_TRUE(waitUntil([&] { return slot.status() == SlotStatus::Finished; }));
    std::map<std::string, std::multiset<std::string>> numbers;
    for (const std::string& page : pages)
        numbers[server.url(page)] = {"13812345678", "13912345678", "13712345678"};
    test::expectEveryPageOncePerFetch(rowsOf(slot), numbers);
}

TEST_F(TaskSlotTest, SiteOnlyCrawlKeepsToTheSiteDomain)
{
    TaskSlot only(1, quick());
    // Blanks around the address and the trailing CRLF must not stop it from being crawled.
    runToFinish(only, custom(" " + local("/start.html") + " \r\n", true, "3"));
    Found all = found(only);
    EXPECT_TRUE(all.contains({"13600000012", local("/p2.html")})); // found by following p1
    // off.html sits on the other server, outside the start's domain.
    EXPECT_FALSE(requested(other, "/off.html"));

    TaskSlot anywhere(2, quick());
    runToFinish(anywhere, custom(local("/start.html"), false));
    // Without kSiteOnly, the start's link to the other server is searched.
    EXPECT_TRUE(found(anywhere).contains({"13300000021", other.url("/off.html")}));
    // Depth 2: p1's link is not followed, so p2 was never queued.
    EXPECT_FALSE(found(anywhere).contains({"13600000012", local("/p2.html")}));
}

TEST_F(TaskSlotTest, FaultyPagesEndWithinTheirBoundsAndTheCrawlGoesOn)
{
    CrawlTiming timing = quick();
    // Bounds small enough to end the silent and endless pages quickly; 5 threads let several
    // faulty fetches run at once.
    timing.fetch.fetchTimeout = test::scaled(1500ms);
    timing.fetch.bodyCap = 256 * 1024;
    TaskSlot slot(4, timing);
    runToFinish(slot, custom(local("/faulty.html"), true, "2", "5"));
    // The faulty pages add no row and do not stall the run.
    EXPECT_EQ(found(slot), (Found{{"13600000012", local("/p2.html")}}));
}

TEST_F(TaskSlotTest, SlowSitePageGivesNoLinks)
{
    CrawlTiming timing = quick();
    timing.siteLinkDeadline = 300ms; // the page takes 600 ms
    TaskSlot slot(1, timing);
    runToFinish(slot, custom(local("/slow.html"), true));
    // slow.html holds no number itself, and past the deadline its links are dropped.
    EXPECT_EQ(slot.results().size(), 0u);
    EXPECT_FALSE(requested(site, "/p1.html"));
}

TEST_F(TaskSlotTest, StopAndRestartKeepTheEarlierRows)
{
    TaskSlot slot(6, quick());
    slot.start(general("2"), hosts);
    ASSERT_TRUE(waitUntil([&] { return slot.results().size() >= 3; }));
    slot.stop();
    EXPECT_EQ(slot.runState(), TaskSlot::kStopped);
    // runState reads kStopped right after stop, but the status turns Stopped only after
    // completeStop.
    slot.completeStop();
    EXPECT_EQ(slot.status(), SlotStatus::Stopped);
    const std::size_t before = slot.results().size();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(slot.results().size(), before); // nothing added once stopped

    // Restarting the same slot shows Searching at once and adds to the earlier rows.
    slot.start(general("2"), hosts);
    EXPECT_EQ(slot.status(), SlotStatus::Searching);
    ASSERT_TRUE(waitUntil([&] { return slot.results().size() >= before + 3; }));
    auto rows = slot.results().rows(0, slot.results().size());
    // Serials run 1, 2, 3 and so on across both runs, with no gap or restart.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].serial, i + 1);
    slot.stop();
    slot.completeStop();
}

TEST_F(TaskSlotTest, StopEndsWaitsAndFetchesAtOnce)
{
    // Waits and a fetch timeout of an hour, so only stop can end them within the test.
    CrawlTiming patient = quick();
    patient.fetch.fetchTimeout = 3600s;
    patient.queueEmptyWait = 3600s;
    patient.linkWait = 3600s;
    TaskSlot waiting(1, patient);
    TaskSlot fetching(2, patient);
    waiting.start(custom(local("/start.html"), true, "5", "2"), hosts); // waits before a link
    fetching.start(custom(local("/silent"), true, "2", "2"), hosts);    // a fetch that never ends
    // Both slots must be waiting or fetching before stop is called.
    ASSERT_TRUE(
        waitUntil([&] { return waiting.startedWorkers() == 2 && fetching.startedWorkers() == 2; }));
    waiting.stop();
    // Stopping one slot leaves the other running.
    EXPECT_EQ(fetching.status(), SlotStatus::Searching);
    EXPECT_EQ(fetching.runState(), TaskSlot::kRunning);
    fetching.stop();
    waiting.completeStop();
    fetching.completeStop();
    EXPECT_EQ(waiting.status(), SlotStatus::Stopped);
    EXPECT_EQ(fetching.status(), SlotStatus::Stopped);
    // Every thread has ended, so the reaper has joined them all.
    EXPECT_TRUE(RunReaper::shared().waitIdle(test::scaled(10s)));
}

TEST_F(TaskSlotTest, TenSlotsOfNinetyNineWorkersStopAndJoin)
{
    CrawlTiming timing = quick();
    // Ten slots of 99 workers make 990 threads; workers start without waiting.
    timing.workerStartWait = 0ms;
    timing.fetchPause = 50ms;
    timing.queueEmptyWait = timing.queueLockedWait = 200ms;
    // Walks far longer than the test, so no slot finishes while its workers are still starting
    // on a slow or busy machine.
    timing.resultPages = 1000000;
    timing.linkWait = 50ms;
    std::vector<std::unique_ptr<TaskSlot>> slots;
    for (int n = 1; n <= 10; ++n) {
        slots.push_back(std::make_unique<TaskSlot>(n, timing));
        slots.back()->start(general("2", "99"), hosts); // never ends by itself
    }
    for (auto& slot : slots)
        ASSERT_TRUE(waitUntil([&] { return slot->startedWorkers() == 99; }));
    for (auto& slot : slots)
        slot->stop();
    for (auto& slot : slots) {
        slot->completeStop();
        EXPECT_EQ(slot->status(), SlotStatus::Stopped);
    }
    EXPECT_TRUE(RunReaper::shared().waitIdle(test::scaled(60s)));
}

TEST_F(TaskSlotTest, LastSlotNeitherPausesBeforeAFetchNorWaitsLongOnAnEmptyQueue)
{
    CrawlTiming timing = quick();
    // An hour's fetch pause and locked-queue wait: a slot that honoured them would not finish
    // within the test.
    timing.fetchPause = 3600s;
    timing.queueLockedWait = 3600s;
    TaskSlot first(1, timing);
    TaskSlot last(10, timing);
    // Slot 1 starts first but stays in its pause while slot 10 runs to the end.
    first.start(custom(local("/start.html"), true), hosts);
    runToFinish(last, custom(local("/start.html"), true));
    EXPECT_EQ(found(last).size(), 31u);    // the 30 numbered pages and p1
    EXPECT_EQ(first.results().size(), 0u); // still in its pause before the first fetch
    first.stop();
    first.completeStop();
}

TEST_F(TaskSlotTest, SlotFiveTakesEveryBlankOutOfItsSiteAddresses)
{
    std::string spaced = local("/start.html");
    // The blank goes before the final ".html": /start.html becomes /start .html.
    spaced.insert(spaced.size() - 5, " ");
    TaskSlot fifth(5, quick());
    runToFinish(fifth, custom(spaced, true));
    EXPECT_EQ(found(fifth).size(), 31u);
    TaskSlot sixth(6, quick());
    runToFinish(sixth, custom(spaced, true));
    // Slot 6 keeps the blank, and the address yields no rows.
    EXPECT_EQ(sixth.results().size(), 0u);
}

} // namespace
} // namespace qorvane
