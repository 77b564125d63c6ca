// Crawl scheduling at full size against a server on 127.0.0.1, over pages that link to each
// other by relative links as most sites do:
//  - stopping ten slots of 99 extraction workers each, with workers waiting and fetching,
//    until every thread has been joined;
//  - the page rate of one slot of 99 workers with the real waits, against the rate the
//    0.2-s pause before each fetch allows (99 / 0.2 s = 495 pages a second), and the CPU
//    time per page (of the whole process, the in-process server included: it compresses every
//    page with brotli, which grows with the page, so compare figures over the same pages);
//  - the links of a page of 40,000 relative links, resolved, per link;
//  - the result addresses the shipped engines select from a result page: parsing the page with
//    libxml2 and evaluating each engine's XPath, per page (a real page is 100 to 600 kB).
#include <ctime>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "crawl/HtmlXPath.h"
#include "crawl/RunReaper.h"
#include "support/LocalHttpServer.h"
#include "websearch/EngineWalk.h"
#include "websearch/TaskSlot.h"
#include "websearch/WebPage.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

template <typename Pred> void waitUntil(Pred done)
{
    while (!done())
        std::this_thread::sleep_for(5ms);
}

/// The start page of a site of `pages` pages, linked as "p/N".
std::string startPage(int pages)
{
    std::string body = "<html><head><meta charset=\"utf-8\"><title>首页</title></head><body>\n";
    body.reserve(static_cast<std::size_t>(pages) * 24);
    for (int i = 0; i < pages; ++i)
        body += "<a href=\"p/" + std::to_string(i) + "\">x</a>\n";
    return body + "</body></html>";
}

/// A site whose start page links to `pages` pages with one number each, each linking back and
/// on by relative links; every `stallEvery`-th page (0: none) answers only when the server shuts
/// down.
std::unique_ptr<test::LocalHttpServer> makeSite(int pages, int stallEvery)
{
    auto site = std::make_unique<test::LocalHttpServer>();
    test::LocalHttpServer& s = *site;
    site->page("/start.html", startPage(pages));
    site->get("/p/(\\d+)", [&s, stallEvery](const httplib::Request& req, httplib::Response& res) {
        int n = std::stoi(req.matches[1]);
        if (stallEvery > 0 && n % stallEvery == 0)
            s.stall(3600s);
        res.set_content(
            "<html><head><meta charset=\"utf-8\"></head><body><a href=\"../start.html\">"
            "首页</a> <p>电话 " +
                std::to_string(13800000000LL + n) + "</p> <a href=\"" + std::to_string(n + 1) +
                "?from=" + std::to_string(n) + "#top\">下一页</a></body></html>",
            "text/html");
    });
    site->start();
    return site;
}

SearchTask siteTask(const test::LocalHttpServer& site, int threads)
{
    return {"bench", std::to_string(threads), "", site.url("/start.html"), "", "", "2"};
}

void BM_StopTenSlotsOf99Workers(benchmark::State& state)
{
    auto site = makeSite(50000, 3);
    CrawlTiming timing; // the real waits, but for a quick start-up
    timing.workerStartWait = 1ms;
    EngineHosts hosts;
    for (auto _ : state) {
        std::vector<std::unique_ptr<TaskSlot>> slots;
        for (int n = 1; n <= 10; ++n) {
            slots.push_back(std::make_unique<TaskSlot>(n, timing));
            slots.back()->start(siteTask(*site, 99), hosts);
        }
        for (auto& slot : slots)
            waitUntil([&] { return slot->startedWorkers() == 99; });
        std::this_thread::sleep_for(1s); // workers in their pauses, fetches and stalled pages
        auto begin = Clock::now();
        for (auto& slot : slots)
            slot->stop();
        for (auto& slot : slots)
            slot->completeStop();
        // The owner's part returns at once; the reaper joins the threads meanwhile.
        double owner = std::chrono::duration<double>(Clock::now() - begin).count();
        RunReaper::shared().waitIdle(std::chrono::minutes(1));
        double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        state.counters["stop_and_join_ms"] = seconds * 1000;
        state.counters["owner_ms"] = owner * 1000;
    }
    state.counters["threads"] = 10 * (99 + 2);
}
BENCHMARK(BM_StopTenSlotsOf99Workers)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_PageRateOneSlotOf99Workers(benchmark::State& state)
{
    auto site = makeSite(40000, 0);
    CrawlTiming timing; // every real wait
    EngineHosts hosts;
    const double allowed = 99 / std::chrono::duration<double>(timing.fetchPause).count();
    for (auto _ : state) {
        TaskSlot slot(1, timing);
        slot.start(siteTask(*site, 99), hosts);
        waitUntil([&] { return slot.startedWorkers() == 99; });
        std::this_thread::sleep_for(1s); // every worker in its stride
        std::size_t rows0 = slot.results().size();
        double cpu0 = cpuSeconds();
        auto begin = Clock::now();
        std::this_thread::sleep_for(10s);
        std::size_t pages = slot.results().size() - rows0; // one number a page
        double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        double cpu = cpuSeconds() - cpu0;
        slot.stop();
        slot.completeStop();
        state.SetIterationTime(seconds);
        state.counters["pages_per_s"] = static_cast<double>(pages) / seconds;
        state.counters["allowed_per_s"] = allowed;
        state.counters["share_of_allowed"] = static_cast<double>(pages) / seconds / allowed;
        state.counters["cpu_us_per_page"] = cpu / static_cast<double>(pages) * 1e6;
    }
}
BENCHMARK(BM_PageRateOneSlotOf99Workers)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_RelativeLinksOfAPage(benchmark::State& state)
{
    const WebPage page{startPage(40000), "http://127.0.0.1:8080/start.html"};
    std::size_t links = 0;
    for (auto _ : state) {
        links = pageLinks(page).size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = static_cast<double>(links);
    state.counters["seconds_per_link"] =
        benchmark::Counter(static_cast<double>(links) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RelativeLinksOfAPage)->Unit(benchmark::kMillisecond);

/// A result page of today's shape: ten results with ads, cards and navigation around them,
/// padded with the scripts and styles real result pages carry to about 400 kB.
std::string resultPage()
{
    std::string page = "<html><head><style>" + std::string(150 * 1024, ' ') + "</style><script>" +
                       std::string(150 * 1024, ';') + "</script></head><body>";
    page += "<div id=\"content_left\"><ol id=\"b_results\">";
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        page +=
            "<div class=\"result c-container\"><h3 class=\"t\"><a href=\"https://e.cn/link?u=" + n +
            "\">r</a></h3><p>" + std::string(2000, 'x') + "</p></div>";
        page += "<li class=\"b_algo\"><h2><a href=\"https://b.cn/" + n + "\">r</a></h2></li>";
        page += "<li class=\"res-list\"><h3 class=\"res-title\"><a href=\"/link?m=" + n +
                "\" data-mdurl=\"https://s.cn/" + n + "\">r</a></h3></li>";
        page += "<div class=\"vrwrap\"><h3 class=\"vr-title\"><a href=\"/link?url=" + n +
                "\">r</a></h3></div>";
    }
    for (int i = 0; i < 2000; ++i)
        page += "<div class=\"nav\"><a href=\"/s?wd=x&pn=" + std::to_string(i) + "\">n</a></div>";
    return page + "</ol></div></body></html>";
}

void BM_ShippedEnginesSelectResults(benchmark::State& state)
{
    std::vector<HtmlXPath> expressions;
    for (const EngineDefinition& engine : parseEngines(enginesTemplate()).engines) {
        if (!engine.classic())
            expressions.push_back(*HtmlXPath::compile(engine.results));
    }
    const WebPage page{resultPage(), "https://www.sogou.com/web?query=x"};
    std::size_t selected = 0;
    for (auto _ : state) {
        selected = 0;
        for (const HtmlXPath& results : expressions)
            selected += selectResults(page, results).size();
        benchmark::DoNotOptimize(selected);
    }
    state.counters["engines"] = static_cast<double>(expressions.size());
    state.counters["selected"] = static_cast<double>(selected);
    state.counters["page_kB"] = static_cast<double>(page.text.size()) / 1024;
}
BENCHMARK(BM_ShippedEnginesSelectResults)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qorvane

BENCHMARK_MAIN();
