/*
 * Tests how crawl settings are read from an INI file and how a run's fetches are limited per host
 * and sent through a proxy. CrawlSettings turns the keys of one INI section into a per-host limit,
 * a robots flag and a proxy. HostLimiter hands out permits per host, and a FetchPolicy built from
 * the settings gives every PageFetcher that shares it the same proxy and the same limit. ProxyTest
 * puts a local proxy and a local site behind those fetchers. It counts the fetches the proxy
 * serves at once, and it holds site requests until a whole group has arrived.
 */
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "crawl/CrawlSettings.h"
#include "crawl/FetchPolicy.h"
#include "crawl/HostLimiter.h"
#include "crawl/PageFetcher.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpServer;
using test::waitUntil;

TEST(CrawlSettings, ReadFromTheSearchEngineSection)
{
    // Each case lists the keys added to the section and the perHostLimit, obeyRobots and proxy
    // values expected from them.
    struct Case {
        const char* section;
        int perHost;
        bool robots;
        const char* proxy;
    };
    // A limit of 0, a negative limit or one with trailing text falls back to the default of 8. A
    // limit too large, including one that overflows, is clamped to kMaxPerHost. A robots value
    // other than 0 or 1 leaves the default true, and the proxy value is trimmed of surrounding
    // blanks.
    const Case cases[] = {
        {"", 8, true, ""}, // no keys: the defaults
        {"每主机并发数=3\r\n遵守robots=0\r\n代理= socks5://127.0.0.1:1080 \r\n", 3, false,
         "socks5://127.0.0.1:1080"},
        {"每主机并发数=0\r\n遵守robots=1\r\n代理=\r\n", 8, true, ""},
        {"每主机并发数=-2\r\n遵守robots=yes\r\n", 8, true, ""},
        {"每主机并发数=4x\r\n", 8, true, ""},
        {"每主机并发数=99999999999999999999\r\n", CrawlSettings::kMaxPerHost, true, ""},
        {"每主机并发数=2000\r\n", CrawlSettings::kMaxPerHost, true, ""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        // The section header and an unrelated key always come first, so even the empty case reads
        // a section that exists but holds none of the three keys.
        const auto ini = dir.write("sys.ini", std::string("[搜索引擎]\r\n百度=x\r\n") + c.section);
        const CrawlSettings settings = CrawlSettings::load(ini);
        EXPECT_EQ(settings.perHostLimit, c.perHost) << c.section;
        EXPECT_EQ(settings.obeyRobots, c.robots) << c.section;
        EXPECT_EQ(settings.proxy, c.proxy) << c.section;
    }
    // A missing file gives the same defaults as a section without the keys.
    EXPECT_EQ(CrawlSettings::load(dir.file("missing.ini")).perHostLimit, 8);

    // The shipped file names the keys with their defaults.
    const IniFile shipped = IniFile::load(QORVANE_SHIPPED_INI);
    EXPECT_EQ(shipped.value("搜索引擎", "每主机并发数"), "8");
    EXPECT_EQ(shipped.value("搜索引擎", "遵守robots"), "1");
    const CrawlSettings defaults = CrawlSettings::fromIni(shipped);
    EXPECT_EQ(defaults.perHostLimit, 8);
    EXPECT_TRUE(defaults.obeyRobots);
    EXPECT_EQ(defaults.proxy, "");
}

TEST(HostLimiter, LoopbackHostsAreThisMachinesOwn)
{
    for (const char* host : {"localhost", "LocalHost", "shop.localhost", "127.0.0.1", "127.255.0.9",
                             "::1", "[::1]", "[::ffff:127.0.0.1]"})
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    for (const char* host : {"", "example.com", "localhost.example.com", "notlocalhost",
                             "128.0.0.1", "10.0.0.1", "[::2]", "127.0.0.1.example.com"})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

TEST(HostLimiter, AtMostTheLimitPerHostAndAStopEndsTheWait)
{
    HostLimiter limiter(2);
    std::stop_source never;
    std::vector<HostLimiter::Permit> held;
    // Host names are compared without regard to case, so these two permits take both places of the
    // one host.
    held.push_back(limiter.acquire("shop.example", never.get_token()));
    held.push_back(limiter.acquire("SHOP.example", never.get_token()));
    EXPECT_EQ(limiter.inFlight("shop.example"), 2u);
    // Another host, and a loopback one, each have places of their own.
    auto other = limiter.acquire("other.example", never.get_token());
    EXPECT_TRUE(other);
    std::vector<HostLimiter::Permit> local;
    for (int i = 0; i < 5; ++i)
        local.push_back(limiter.acquire("127.0.0.1", never.get_token()));
    // Permits for a loopback host are granted but never counted, so five go past a limit of 2 and
    // inFlight stays 0.
    EXPECT_EQ(limiter.inFlight("127.0.0.1"), 0u);

    // A third fetch to the full host waits until a place is given back.
    auto third = std::async(std::launch::async,
                            [&] { return limiter.acquire("shop.example", never.get_token()); });
    EXPECT_EQ(third.wait_for(50ms), std::future_status::timeout);
    // Destroying a permit gives its place back, which wakes the waiting acquire.
    held.pop_back();
    ASSERT_EQ(third.wait_for(60s), std::future_status::ready);
    held.push_back(third.get());
    EXPECT_TRUE(held.back());
    EXPECT_EQ(limiter.inFlight("shop.example"), 2u);

    // A stop ends the wait without a place.
    std::stop_source stop;
    auto stopped = std::async(std::launch::async,
                              [&] { return limiter.acquire("shop.example", stop.get_token()); });
    EXPECT_EQ(stopped.wait_for(50ms), std::future_status::timeout);
    stop.request_stop();
    ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready);
    // A stopped acquire returns an empty permit that holds no place, so the count stays at 2.
    EXPECT_FALSE(stopped.get());
    EXPECT_EQ(limiter.inFlight("shop.example"), 2u);

    held.clear();
    EXPECT_EQ(limiter.inFlight("shop.example"), 0u);
}

/// A proxy on 127.0.0.1 that answers every request itself, recording its target and how many
/// were in flight at once.
class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler runs on every request. It raises inFlight, then loops with
        // compare_exchange_weak until widest is at least the current count, which keeps the
        // highest overlap seen by concurrent requests.
        proxy.get("(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            const int now = ++inFlight;
            int seen = widest.load();
            while (now > seen && !widest.compare_exchange_weak(seen, now)) {
            }
            if (req.target.find("/slow") != std::string::npos)
                proxy.stall(100ms);
            --inFlight;
            res.set_content("via proxy " + req.target, "text/html");
        });
        proxy.start();
        site.get("/page", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content("direct", "text/html");
        });
        // Answers once every fetch of a group is in flight at once, else after its bound.
        site.get("/together", [this](const httplib::Request&, httplib::Response& res) {
            together.count_down();
            res.set_content(together.wait_for(test::scaled(20s)) ? "together" : "apart",
                            "text/html");
        });
        site.start();
        // Every fetcher built with a policy from these settings sends requests for non-loopback
        // hosts to this server.
        settings.proxy = "http://" + proxy.host();
    }

    // Works as a countdown latch: each arrival lowers left under the mutex, and waiters wake once
    // it reaches zero or the bound runs out. The test must set left before any request arrives.
    struct Arrivals {
        std::mutex mutex;
        std::condition_variable all;
        int left = 0;
        void count_down()
        {
            std::lock_guard lock(mutex);
            if (--left <= 0)
                all.notify_all();
        }
        bool wait_for(std::chrono::milliseconds bound)
        {
            std::unique_lock lock(mutex);
            return all.wait_for(lock, bound, [this] { return left <= 0; });
        }
    };

    // Before the servers, whose handlers use them.
    std::atomic<int> inFlight{0};
    std::atomic<int> widest{0};
    Arrivals together;
    LocalHttpServer proxy;
    LocalHttpServer site;
    CrawlSettings settings;
};

TEST_F(ProxyTest, FetchesGoThroughTheProxyExceptToLoopbackAddresses)
{
    FetchPolicy policy(settings);
    PageFetcher fetcher({}, &policy);
    // A .invalid host cannot resolve, so only the proxy can answer. The proxy is asked for the
    // whole URL, query included, as its target.
    EXPECT_EQ(fetcher.fetch("http://shop.example.invalid/a.html?x=1"),
              "via proxy http://shop.example.invalid/a.html?x=1");
    EXPECT_EQ(fetcher.fetch(site.url("/page")), "direct");
    EXPECT_EQ(fetcher.fetch("http://localhost:" + std::to_string(site.port()) + "/page"), "direct");
    // A fetcher without the run's policy uses no proxy.
    EXPECT_EQ(PageFetcher().fetch(site.url("/page")), "direct");
    // The server logs a request once it has answered it.
    ASSERT_TRUE(waitUntil([&] { return proxy.requestCount() >= 1; }));
    // Only the first fetch reached the proxy; the site and localhost fetches went direct.
    EXPECT_EQ(proxy.requests(), std::vector<std::string>{"http://shop.example.invalid/a.html?x=1"});
}

TEST_F(ProxyTest, TheFetchesOfARunKeepToThePerHostLimit)
{
    settings.perHostLimit = 2;
    FetchPolicy policy(settings);
    constexpr int kFetchers = 6;
    // Six fetchers, each with its own PageFetcher but the same policy, all ask the same host for
    // the slow path.
    std::vector<std::future<std::string>> fetched;
    for (int i = 0; i < kFetchers; ++i)
        fetched.push_back(std::async(std::launch::async, [&, i] {
            return PageFetcher({}, &policy)
                .fetch("http://busy.example.invalid/slow/" + std::to_string(i));
        }));
    for (int i = 0; i < kFetchers; ++i)
        EXPECT_EQ(fetched[static_cast<std::size_t>(i)].get(),
                  "via proxy http://busy.example.invalid/slow/" + std::to_string(i));
    // With a limit of 2, no more than two of the six were inside the proxy handler at once.
    EXPECT_GE(widest.load(), 1);
    EXPECT_LE(widest.load(), 2);

    // Loopback hosts are not limited: all six are in flight at once.
    settings.perHostLimit = 1;
    FetchPolicy strict(settings);
    // The site answers "together" only when all six requests are waiting at the same time. If
    // loopback were held to the limit of 1, each request would wait out its bound and answer
    // "apart".
    together.left = kFetchers;
    std::vector<std::future<std::string>> local;
    for (int i = 0; i < kFetchers; ++i)
        local.push_back(std::async(std::launch::async, [&] {
            return PageFetcher({}, &strict).fetch(site.url("/together"));
        }));
    for (auto& page : local)
        EXPECT_EQ(page.get(), "together");
}

} // namespace
} // namespace qorvane
