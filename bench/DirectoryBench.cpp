// The directory search at full size:
//  - cutting company pages of the four layouts and the links of a 200-KB result page;
//  - exporting a record list of 120,001 records (three sheets) to .xls and to .xlsx: time,
//    file size and the peak memory the export adds;
//  - the record rate of one slot (one crawler, four parsers, the real 1-s/3-s queue waits)
//    against a loopback directory of 600 company pages, and its CPU time per record.
#include <ctime>
#include <filesystem>
#include <sys/resource.h>
#include <thread>

#include <benchmark/benchmark.h>

#include "base/Encoding.h"
#include "base/NullProgress.h"
#include "base/TextFile.h"
#include "crawl/UrlQueue.h"
#include "directory/DirectoryParsers.h"
#include "directory/DirectoryQuery.h"
#include "directory/DirectorySearch.h"
#include "support/FakePrompts.h"
#include "support/LocalHttpServer.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;

// Reads a fixture from the test-data folder's `directory` subfolder and returns an empty string
// when the read fails, so a missing file leaves the benchmark timing only whatever text surrounds
// the fixture.
std::string fixture(const std::string& name)
{
    return readFileBytes(std::string(QORVANE_TEST_DATA) + "/directory/" + name).value_or("");
}

// `ru_maxrss` is the process's high-water mark and never falls. On Linux it counts kilobytes, so
// dividing by 1024 gives MB.
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// This clock counts CPU time of every thread in the process, including crawler, parser and
// loopback-server threads, not just the calling one.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_ParseCompanyPage(benchmark::State& state)
{
    // The same range value selects both the page kind and the fixture file, so the order of
    // `names` has to follow `CompanyPageKind`'s values 0 to 3.
    const CompanyPageKind kind = static_cast<CompanyPageKind>(state.range(0));
    const char* names[] = {"hc360-card.html", "alibaba-contact.html", "alibaba-detail.html",
                           "alibaba-athena.html"};
    // The fixture inside 20 KB of page around it, as real pages carry.
    const std::string filler(10000, 'x');
    // The parsed page is 20,000 bytes of filler plus the fixture.
    const std::string page = filler + fixture(names[state.range(0)]) + filler;
    for (auto _ : state)
        benchmark::DoNotOptimize(parseCompanyPage(kind, page));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}
// Four runs, one per layout, with range values 0, 1, 2 and 3.
BENCHMARK(BM_ParseCompanyPage)->DenseRange(0, 3);

void BM_ExtractCompanyLinks(benchmark::State& state)
{
    std::string page = fixture("alibaba-results.html");
    std::string links;
    for (int i = 0; i < 2000; ++i)
        links += "<a href=\"http://s" + std::to_string(i) +
                 ".cn.alibaba.com/athena/contact/s.html\">公司</a>\n";
    // The 2,000 extra anchors (hosts `s0` to `s1999`) go in front of the first `<ul class` and are
    // converted with `utf8ToGb18030`, as the slot benchmark's server does for its result page.
    page.insert(page.find("<ul class"), utf8ToGb18030(links));
    // Replaces each six-character `{HOST}` placeholder. Every search starts again from the front,
    // which ends because the replacement text holds no placeholder.
    for (std::size_t at = page.find("{HOST}"); at != std::string::npos; at = page.find("{HOST}"))
        page.replace(at, 6, "china.alibaba.com");
    const DirectoryHosts hosts;
    for (auto _ : state) {
        // A fresh queue each pass, so links queued by earlier passes neither grow the queue nor
        // enter the time.
        UrlQueue queue;
        benchmark::DoNotOptimize(extractCompanyLinks(DirectorySite::Alibaba, page, hosts, queue));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_ExtractCompanyLinks);

/// A record list of `count` records of realistic size, every text distinct.
WorkbookRows records(std::size_t count)
{
    WorkbookRows rows;
    rows.titles = {"序号", "公司名称", "联系人", "性别", "职务",
                   "手机", "电话",     "传真",   "地址", "邮编"};
    rows.rowCount = count;
    // Rows are produced on demand through this callback rather than stored. For example, r = 0
    // gives serial "1", mobile 13800000000 and texts ending in "0"; r = 120000 gives serial
    // "120001" and mobile 13800120000.
    rows.row = [](std::size_t r, std::vector<std::string>& c) {
        const std::string n = std::to_string(r);
        c = {std::to_string(r + 1),
             "上海某某机械设备有限公司" + n,
             "张伟",
             "先生",
             "销售经理",
             std::to_string(13800000000LL + static_cast<long long>(r)),
             "021-5" + n,
             "021-6" + n,
             "上海市闵行区莘庄工业区春东路" + n + "号",
             "201100"};
    };
    return rows;
}

void BM_ExportWorkbook(benchmark::State& state)
{
    // Range 0 is the `WorkbookFormat` value and range 1 is the record count.
    const auto format = static_cast<WorkbookFormat>(state.range(0));
    const auto count = static_cast<std::size_t>(state.range(1));
    const auto path =
        std::filesystem::temp_directory_path() /
        (format == WorkbookFormat::Xls ? "directory_bench.xls" : "directory_bench.xlsx");
    NullProgress progress;
    const WorkbookRows rows = records(count);
    const double before = peakRssMb();
    for (auto _ : state) {
        if (!writeWorkbook(path, format, rows, progress))
            state.SkipWithError("export failed");
    }
    // An iteration-invariant rate multiplies `count` by the iterations and divides by the time,
    // giving records written per second.
    state.counters["records_per_s"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
    // The file from the last pass is measured before it is deleted below.
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_growth_MB"] = peakRssMb() - before;
    std::filesystem::remove(path);
}
// .xlsx first: the peak only rises, so the .xls growth shows on top of what .xlsx took.
BENCHMARK(BM_ExportWorkbook)
    ->Args({static_cast<int>(WorkbookFormat::Xlsx), 120001})
    ->Args({static_cast<int>(WorkbookFormat::Xls), 120001})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// One slot against a loopback directory: one result page links 600 company pages.
void BM_SlotRecordRate(benchmark::State& state)
{
    test::LocalHttpServer server;
    constexpr int kCompanies = 600;
    // Only the first result page (no `beginPage` parameter) carries the 600 company links; any
    // later page comes back with the markers and no links.
    server.get("/search/company_search.htm",
               [&server](const httplib::Request& req, httplib::Response& res) {
                   std::string page = "共找到<em>600</em>条符合 中工商注册年份\n";
                   if (!req.has_param("beginPage")) {
                       for (int i = 0; i < kCompanies; ++i)
                           page += "<a href=\"http://" + server.host() + "/athena/contact/" +
                                   std::to_string(i) + ".html\">x</a>\n";
                   }
                   page += "每页显示数量";
                   res.set_content(utf8ToGb18030(page), "text/html");
               });
    const std::string company = fixture("alibaba-athena.html");
    // Every company number is served the same athena fixture.
    server.get("/athena/contact/(\\d+).html",
               [&company](const httplib::Request&, httplib::Response& res) {
                   res.set_content(company, "text/html");
               });
    server.start();
    // All three hosts point at the loopback server, so every request the search makes lands here.
    const DirectoryHosts hosts(server.host(), server.host(), server.host());
    test::FakePrompts fakes;
    for (auto _ : state) {
        DirectorySearch search(ProgramDir("."), hosts);
        DirectoryQueryInput in;
        in.keyword = "bench";
        DirectoryTask task;
        task.collect = std::to_string(kCompanies);
        task.url = buildDirectoryQuery(in, hosts);
        search.addTask(task);
        const double cpu0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        search.start(0, fakes.messages);
        // A parser is launched on slot 1 each time `parserSpacing` elapses from `t0`. Because
        // `next` advances by the spacing and not from the present moment, the up-to-5-ms polling
        // delay of one launch does not push back the later ones.
        auto next = t0 + search.timing().parserSpacing;
        while (search.tasks().cell(0, DirectoryTask::Status) != kStatusFinished) {
            if (std::chrono::steady_clock::now() >= next) {
                search.slot(1).launchParser();
                next += search.timing().parserSpacing;
            }
            std::this_thread::sleep_for(5ms);
        }
        // The wall time includes the crawler's real queue waits. For example, 600 records in 120 s
        // gives 5 records/s.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["records_per_s"] = kCompanies / seconds;
        // Both counters divide by all 600 companies. The CPU time includes the in-process server's
        // threads.
        state.counters["cpu_ms_per_record"] = (cpuSeconds() - cpu0) * 1000.0 / kCompanies;
    }
}
// `UseRealTime` because the work runs on other threads while this one mostly sleeps.
BENCHMARK(BM_SlotRecordRate)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
} // namespace qorvane

BENCHMARK_MAIN();
