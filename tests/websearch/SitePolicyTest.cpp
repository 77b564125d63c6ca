// How a search run treats the sites it fetches from (robots.txt, the proxy), and that its
// owner never waits for the threads of a run that has ended.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "crawl/RunReaper.h"
#include "crawl/StopAwareWait.h"
#include "support/LocalHttpServer.h"
#include "support/WaitUntil.h"
#include "websearch/QuickCrawl.h"
#include "websearch/TaskSlot.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;
using test::Found;
using test::found;
using test::LocalHttpServer;
using test::waitUntil;

CrawlTiming quick()
{
    CrawlTiming t = test::quickCrawl();
    t.fetch.fetchTimeout = test::scaled(std::chrono::milliseconds(2000));
    return t;
}

std::string link(const std::string& url)
{
    return "<a href=\"" + url + "\">x</a> ";
}

SearchTask siteTask(const std::string& site, bool siteOnly = true)
{
    return {"站", "2", siteOnly ? SearchTask::kSiteOnly : "", site, "", "", "3"};
}

class SitePolicyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        site.page("/robots.txt", "User-agent: *\nDisallow: /private\nAllow: /private/open\n");
        site.page("/start.html", link(site.url("/private/a.html")) +
                                     link(site.url("/private/open.html")) +
                                     link(site.url("/pub.html")));
        site.page("/private/a.html", "13800000001");
        site.page("/private/open.html", "13800000002");
        site.page("/pub.html", "13800000003 " + link(site.url("/private/b.html")));
        site.page("/private/b.html", "13800000004");
        site.page("/one.html", link(site.url("/pub.html")));
        site.start();
    }

    /// Runs `task` to its end with `settings`.
    void run(TaskSlot& slot, const SearchTask& task, const CrawlSettings& settings)
    {
        slot.start(task, EngineList{}, RecognitionRule::classic(), settings);
        ASSERT_TRUE(waitUntil([&] { return slot.status() == SlotStatus::Finished; }));
    }

    std::size_t asked(const LocalHttpServer& server, const std::string& target)
    {
        const auto all = server.requests();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), target));
    }

    LocalHttpServer site;
};

TEST_F(SitePolicyTest, ASiteTaskSkipsWhatRobotsTxtDisallows)
{
    TaskSlot slot(1, quick());
    run(slot, siteTask(site.url("/start.html")), {});
    EXPECT_EQ(found(slot), (Found{{"13800000002", site.url("/private/open.html")},
                                  {"13800000003", site.url("/pub.html")}}));
    EXPECT_EQ(asked(site, "/private/a.html"), 0u);
    EXPECT_EQ(asked(site, "/private/b.html"), 0u); // disallowed on a followed page too
    EXPECT_EQ(asked(site, "/robots.txt"), 1u);     // read once for the site
}

TEST_F(SitePolicyTest, RobotsTxtIsReadOnlyForSiteTasksThatObeyIt)
{
    CrawlSettings ignoring;
    ignoring.obeyRobots = false;
    TaskSlot off(1, quick());
    run(off, siteTask(site.url("/start.html")), ignoring);
    EXPECT_TRUE(found(off).contains({"13800000001", site.url("/private/a.html")}));
    EXPECT_TRUE(found(off).contains({"13800000004", site.url("/private/b.html")}));
    EXPECT_EQ(asked(site, "/robots.txt"), 0u);

    // A task that is not kept to its sites reads none either.
    TaskSlot anywhere(2, quick());
    run(anywhere, siteTask(site.url("/start.html"), false), {});
    EXPECT_TRUE(found(anywhere).contains({"13800000001", site.url("/private/a.html")}));
    EXPECT_EQ(asked(site, "/robots.txt"), 0u);
}

TEST_F(SitePolicyTest, ASiteWhoseStartPageIsDisallowedIsNotFetched)
{
    LocalHttpServer closed;
    closed.page("/robots.txt", "User-agent: *\nDisallow: /\n");
    closed.page("/start.html", link(closed.url("/a.html")));
    closed.start();
    TaskSlot slot(1, quick());
    run(slot, siteTask(closed.url("/start.html") + "\r\n" + site.url("/start.html")), {});
    EXPECT_EQ(closed.requests(), std::vector<std::string>{"/robots.txt"});
    EXPECT_EQ(found(slot).size(), 2u); // the second site all the same
}

TEST_F(SitePolicyTest, EveryFetchOfARunGoesThroughTheProxy)
{
    const std::string shop = "http://shop.example.invalid";
    LocalHttpServer proxy;
    proxy.get("(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        std::string body;
        if (req.target == shop + "/robots.txt")
            body = "User-agent: *\nDisallow: /no\n";
        else if (req.target == shop + "/start.html")
            body = link(shop + "/a.html") + link(shop + "/no.html") + link(site.url("/pub.html"));
        else if (req.target == shop + "/a.html")
            body = "13900000001";
        res.set_content(body, "text/html");
    });
    proxy.start();
    CrawlSettings settings;
    settings.proxy = "http://" + proxy.host();
    TaskSlot slot(1, quick());
    run(slot, siteTask(shop + "/start.html", false), settings);
    EXPECT_EQ(found(slot), (Found{{"13900000001", shop + "/a.html"},
                                  {"13800000003", site.url("/pub.html")},
                                  {"13800000004", site.url("/private/b.html")}}));
    // The loopback site was fetched directly.
    EXPECT_GE(asked(site, "/pub.html"), 1u);
    EXPECT_EQ(asked(proxy, site.url("/pub.html")), 0u);
    EXPECT_GE(asked(proxy, shop + "/a.html"), 1u);
    EXPECT_EQ(asked(proxy, shop + "/robots.txt"), 0u); // not a site task

    // A site task reads the robots.txt of its site through the proxy as well.
    const std::size_t disallowed = asked(proxy, shop + "/no.html");
    TaskSlot kept(2, quick());
    run(kept, siteTask(shop + "/start.html"), settings);
    EXPECT_EQ(asked(proxy, shop + "/robots.txt"), 1u);
    EXPECT_EQ(asked(proxy, shop + "/no.html"), disallowed);
    EXPECT_EQ(found(kept), (Found{{"13900000001", shop + "/a.html"}}));
}

/// A gate that opens once; the watchdog opens it if the test does not.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
};

TEST_F(SitePolicyTest, TheOwnerNeverWaitsForTheThreadsOfAnEndedRun)
{
    TaskSlot slot(1, quick());
    Gate gate;
    std::atomic<bool> held{false};
    std::atomic<bool> watchdogOpened{false};
    const auto owner = std::this_thread::get_id();
    // The worker that reports the end of the first run is held here, so that run cannot end.
    slot.setListener([&] {
        if (std::this_thread::get_id() != owner && slot.status() == SlotStatus::Finished &&
            !held.exchange(true))
            gate.wait();
    });
    std::jthread watchdog([&](std::stop_token stop) {
        if (waitFor(stop, 60s)) {
            watchdogOpened = true;
            gate.release();
        }
    });

    const SearchTask task = siteTask(site.url("/one.html"));
    slot.start(task, EngineList{});
    ASSERT_TRUE(waitUntil([&] { return held.load(); }));
    // Restarting, stopping and completing the stop all return while that thread is held.
    slot.start(task, EngineList{});
    EXPECT_EQ(slot.status(), SlotStatus::Searching);
    slot.stop();
    slot.completeStop();
    EXPECT_EQ(slot.status(), SlotStatus::Stopped);
    slot.start(task, EngineList{});
    EXPECT_FALSE(watchdogOpened);
    EXPECT_FALSE(RunReaper::shared().idle());

    // Let go, the held run ends, the stopped one with it, and the last run begins and ends.
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return slot.status() == SlotStatus::Finished; }));
    const auto rows = slot.results().rows(0, slot.results().size());
    ASSERT_EQ(rows.size(), 2u); // one of the first run, one of the last
    EXPECT_EQ(rows[0].serial, 1u);
    EXPECT_EQ(rows[1].serial, 2u);
    EXPECT_EQ(rows[1].number, "13800000003");
}

} // namespace
} // namespace qorvane
