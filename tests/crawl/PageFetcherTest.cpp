/*
 * Tests PageFetcher against a local HTTP server that has one route for each kind of server
 * behaviour. The cases cover the returned body and user agent, redirects capped at five and kept
 * to web addresses, a size cap on decompressed bytes, time-outs, stop requests, and the outcome,
 * effective URL, content type and proxy flag that a fetch leaves behind. Fetches that could hang
 * run through fetchWatched on their own thread. The `arrived` latch and the `loopHits` counter let
 * the test thread see what the server's handler threads did.
 */
#include "crawl/PageFetcher.h"

#include <future>
#include <latch>

#include <gtest/gtest.h>

#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpServer;

/// Short bounds, so that a faulty server ends each fetch quickly.
FetchLimits shortBounds()
{
    FetchLimits timing;
    timing.connectTimeout = test::scaled(2000ms);
    timing.fetchTimeout = test::scaled(700ms);
    // 1024 * 1024 = 1048576 bytes, so /big with 1000000 bytes fits and 2000000 bytes does not.
    timing.bodyCap = 1024 * 1024;
    return timing;
}

/// Runs one fetch on another thread. A fetch that outlives its bounds by far fails the test
/// here instead of hanging it; this watches for hangs, it does not measure speed.
std::string fetchWatched(const FetchLimits& timing, const std::string& url,
                         std::stop_token stop = {})
{
    // The lambda holds timing, url and stop by reference; they stay valid because get() below
    // waits for the thread to finish before this function returns.
    auto result =
        std::async(std::launch::async, [&] { return PageFetcher(timing).fetch(url, stop); });
    // Sixty seconds is far beyond any bound in shortBounds, so reaching it means the fetch ignored
    // its limits.
    EXPECT_EQ(result.wait_for(60s), std::future_status::ready) << "fetch of " << url << " hangs";
    return result.get();
}

// The routes are registered before start(), and the tests read the fields below from the server's
// handler threads.
class PageFetcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Echoes the request's User-Agent header so a test can compare it with
        // PageFetcher::kUserAgent.
        server.get("/page", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<p>ua=" + req.get_header_value("User-Agent") + "</p>", "text/html");
        });
        server.get("/missing", [](const httplib::Request&, httplib::Response& res) {
            // A 404 that still carries a body, to show that the status alone does not empty the
            // result.
            res.status = 404;
            res.set_content("not here 13800138000", "text/html");
        });
        // A large page that compresses to a few kilobytes on the wire.
        server.get("/big", [](const httplib::Request& req, httplib::Response& res) {
            // The length comes from the query: /big?size=2000000 returns 2000000 'a' bytes.
            std::size_t size = std::stoul(req.get_param_value("size"));
            res.set_content(std::string(size, 'a'), "text/html");
        });
        // Each hop redirects to the absolute URL of the next lower number: /hop/2 goes to /hop/1
        // and then to /hop/0, which is two redirects; /hop/6 needs six.
        server.get("/hop/(\\d+)", [this](const httplib::Request& req, httplib::Response& res) {
            int n = std::stoi(req.matches[1]);
            if (n == 0)
                res.set_content("arrived", "text/html");
            else
                res.set_redirect(server.url("/hop/" + std::to_string(n - 1)));
        });
        // Redirects to itself with a relative address, so only the redirect limit ends it;
        // loopHits counts every request that arrives.
        server.get("/loop", [this](const httplib::Request&, httplib::Response& res) {
            ++loopHits;
            res.set_redirect("/loop");
        });
        // Sends the redirect to a file: URL naming the temporary file written into `secret`.
        server.get("/to-file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file://" + secret.string());
        });
        server.get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            // Signals that the request has reached the handler, then stalls long past any fetch
            // bound.
            arrived.count_down();
            server.stall(600s);
            res.set_content("too late", "text/html");
        });
        server.get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [this](std::size_t, httplib::DataSink& sink) {
                                                 // Each chunk waits 200 ms and then sends one byte,
                                                 // and the stream only ends if stall or write returns
                                                 // false.
                                                 return server.stall(200ms) && sink.write("x", 1);
                                             });
        });
        server.get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/html", [](std::size_t, httplib::DataSink& sink) {
                // Chunks of 64 KiB: sixteen of them make exactly 1048576 bytes, so the seventeenth
                // passes the cap.
                static const std::string chunk(64 * 1024, 'z');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server.start();
    }

    LocalHttpServer server;
    test::TempDir dir;
    // Initialised after `dir` because members are built in declaration order; the file is written
    // when the fixture is constructed.
    std::filesystem::path secret = dir.write("secret.txt", "SECRET 13900139000");
    // Counted down once by /silent; StopEndsAFetchAtOnce waits on it.
    std::latch arrived{1};
    // Atomic because it is incremented on a server thread and read on the test thread.
    std::atomic<int> loopHits{0};
};

TEST_F(PageFetcherTest, ReturnsTheBodyWithABrowserUserAgent)
{
    PageFetcher fetcher(shortBounds());
    EXPECT_EQ(fetcher.fetch(server.url("/page")),
              std::string("<p>ua=") + PageFetcher::kUserAgent + "</p>");
    // An error page's body is a page like any other.
    EXPECT_EQ(fetcher.fetch(server.url("/missing")), "not here 13800138000");
}

TEST_F(PageFetcherTest, TellsWhereTheLastFetchEndedAndItsContentType)
{
    PageFetcher fetcher(shortBounds());
    EXPECT_EQ(fetcher.fetch(server.url("/hop/2")), "arrived");
    // The effective URL is the address of the last hop, not the one that was asked for.
    EXPECT_EQ(fetcher.effectiveUrl(), server.url("/hop/0"));
    EXPECT_EQ(fetcher.contentType(), "text/html");
    // Nothing is left over from the fetch before one that failed.
    EXPECT_EQ(fetcher.fetch(server.url("/hop/6")), "");
    EXPECT_EQ(fetcher.effectiveUrl(), "");
    EXPECT_EQ(fetcher.contentType(), "");
}

TEST_F(PageFetcherTest, BodyCapCountsDecompressedBytes)
{
    PageFetcher fetcher(shortBounds());
    EXPECT_EQ(fetcher.fetch(server.url("/big?size=1000000")).size(), 1000000u);
    // 2 MB of text is a few kilobytes gzipped, yet over the 1 MiB cap.
    EXPECT_EQ(fetcher.fetch(server.url("/big?size=2000000")), "");
    // fetchWatched guards this case: a fetcher that stopped counting at the cap would otherwise
    // read forever.
    EXPECT_EQ(fetchWatched(shortBounds(), server.url("/endless")), "");
}

TEST_F(PageFetcherTest, FollowsAtMostFiveRedirectsAndOnlyToTheWeb)
{
    PageFetcher fetcher(shortBounds());
    // Five redirects: /hop/5 through /hop/1, ending at /hop/0.
    EXPECT_EQ(fetcher.fetch(server.url("/hop/5")), "arrived");
    EXPECT_EQ(fetcher.fetch(server.url("/hop/6")), "");

    EXPECT_EQ(fetchWatched(shortBounds(), server.url("/loop")), "");
    EXPECT_EQ(loopHits, 6); // the first request and five redirects

    EXPECT_EQ(fetcher.fetch(server.url("/to-file")), "");
    EXPECT_EQ(fetcher.fetch("file://" + secret.string()), "");
    EXPECT_EQ(fetcher.fetch("not an address"), "");
}

TEST_F(PageFetcherTest, SilentAndDrippingServersEndAtTheTimeOut)
{
    EXPECT_EQ(fetchWatched(shortBounds(), server.url("/silent")), "");
    EXPECT_EQ(fetchWatched(shortBounds(), server.url("/drip")), "");
    // The fetcher is usable after a failed fetch.
    EXPECT_NE(PageFetcher(shortBounds()).fetch(server.url("/page")), "");
}

TEST_F(PageFetcherTest, TellsAServerNotReachedFromAnAnswerRefused)
{
    PageFetcher fetcher(shortBounds());
    struct Case {
        std::string url;
        FetchOutcome outcome;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1/", FetchOutcome::Unreachable}, // nothing listens there
        {server.url("/missing"), FetchOutcome::Fetched},
        {server.url("/big?size=2000000"), FetchOutcome::Failed},
        {server.url("/hop/6"), FetchOutcome::Failed},
        {server.url("/page"), FetchOutcome::Fetched},
    };
    // One fetcher is reused for every case, so each outcome must reflect only the fetch just made.
    for (const auto& c : cases) {
        fetcher.fetch(c.url);
        EXPECT_EQ(fetcher.outcome(), c.outcome) << c.url;
        // This fetcher was built without a FetchPolicy, so no fetch can go through a proxy.
        EXPECT_FALSE(fetcher.proxied()) << c.url;
    }

    // Through a proxy that cannot be reached; addresses of this machine go direct.
    CrawlSettings settings;
    // Nothing listens on port 1, so the proxy cannot be reached.
    settings.proxy = "http://127.0.0.1:1";
    FetchPolicy policy(settings);
    PageFetcher proxied(shortBounds(), &policy);
    // The .invalid name is sent to the proxy, and the outcome is Unreachable because the proxy
    // does not answer.
    EXPECT_EQ(proxied.fetch("http://site.example.invalid/"), "");
    EXPECT_EQ(proxied.outcome(), FetchOutcome::Unreachable);
    EXPECT_TRUE(proxied.proxied());
    EXPECT_NE(proxied.fetch(server.url("/page")), "");
    EXPECT_EQ(proxied.outcome(), FetchOutcome::Fetched);
    EXPECT_FALSE(proxied.proxied());

    // The token is stopped before the fetch, so the outcome is Stopped even though the address is
    // also unreachable.
    std::stop_source stopped;
    stopped.request_stop();
    fetcher.fetch("http://127.0.0.1:1/", stopped.get_token());
    EXPECT_EQ(fetcher.outcome(), FetchOutcome::Stopped);
}

TEST_F(PageFetcherTest, StopEndsAFetchAtOnce)
{
    FetchLimits patient = shortBounds();
    patient.connectTimeout = 3600s;
    // With hour-long bounds, a fetch that returns within fetchWatched's 60 s can only have been
    // ended by the stop.
    patient.fetchTimeout = 3600s; // only the stop can end this fetch
    std::stop_source stop;
    // The jthread joins when the test ends; it requests the stop only once /silent has its
    // request, so the stop lands in the middle of the fetch.
    std::jthread stopper([&] {
        arrived.wait();
        stop.request_stop();
    });
    EXPECT_EQ(fetchWatched(patient, server.url("/silent"), stop.get_token()), "");

    std::stop_source stopped;
    stopped.request_stop();
    // A token that is already stopped gives an empty result even for a route that works.
    EXPECT_EQ(PageFetcher(shortBounds()).fetch(server.url("/page"), stopped.get_token()), "");
}

} // namespace
} // namespace qorvane
