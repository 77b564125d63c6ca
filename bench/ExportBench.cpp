// The grouping exports (prefix, repeat, region, carrier) and the batch export on ten million
// numbers with about 30 % repeats, drawn from a pool of segments as a generated or picked list
// is: time per export (files written to a scratch folder, the written numbers then removed from
// a copy of the list) and the process's peak memory. Each grouping reads the list once whatever
// the number of groups: compare prefix/3 (tens of groups) with prefix/7 on 100,000 segments.
//
//   export_bench [--benchmark_filter=…]       (exports_bench.sh runs each in its own process)
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unordered_map>

#include <benchmark/benchmark.h>

#include "numbers/NumberList.h"
#include "processing/NumberExport.h"

namespace qorvane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCount = 10'000'000;
constexpr const char* kProvinces[] = {
    "北京市",       "上海市",       "天津市",       "重庆市",       "广东省深圳市", "广东省广州市",
    "浙江省杭州市", "江苏省南京市", "四川省成都市", "湖北省武汉市", "山东省济南市", "河南省郑州市"};

/// Segments 13x…18x with random middle digits, as the segment picker hands them out.
std::vector<std::uint64_t> segmentPool(std::size_t count, std::mt19937_64& random)
{
    const std::uint64_t heads[] = {130, 131, 132, 133, 134, 135, 136, 137, 138, 139,
                                   150, 151, 152, 153, 155, 156, 157, 158, 159, 180,
                                   181, 182, 183, 185, 186, 187, 188, 189};
    std::vector<std::uint64_t> pool(count);
    for (auto& s : pool)
        s = heads[random() % std::size(heads)] * 10000 + random() % 10000;
    return pool;
}

/// Ten million numbers over `segments` segments, about 30 % of them repeats of earlier ones.
NumberList makeNumbers(std::size_t segments)
{
    std::mt19937_64 random(20120101 + segments);
    const std::vector<std::uint64_t> pool = segmentPool(segments, random);
    std::vector<std::uint64_t> issued;
    issued.reserve(kCount);
    NumberList list;
    list.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        std::uint64_t n;
        if (!issued.empty() && random() % 10 < 3) {
            n = issued[random() % issued.size()];
        } else {
            n = pool[random() % pool.size()] * 10000 + random() % 10000;
            issued.push_back(n);
        }
        list.add(std::to_string(n));
    }
    return list;
}

const NumberList& numbers(std::size_t segments)
{
    static std::unordered_map<std::size_t, NumberList> lists;
    auto it = lists.find(segments);
    if (it == lists.end())
        it = lists.emplace(segments, makeNumbers(segments)).first;
    return it->second;
}

/// Every segment in a province; a lookup costs what a map lookup costs.
class ProvinceRegions : public RegionLookup {
public:
    std::optional<std::string> regionOf(std::string_view segment) override
    {
        std::uint64_t h = std::hash<std::string_view>()(segment);
        return kProvinces[h % std::size(kProvinces)];
    }
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void runExportBench(benchmark::State& state, ExportRequest request, std::size_t segments)
{
    const NumberList& list = numbers(segments);
    NumberRules rules;
    rules.prefixes(Carrier::Mobile) = {"134", "135", "136", "137", "138", "139", "150", "151",
                                       "152", "157", "158", "159", "182", "183", "187", "188"};
    ProvinceRegions regions;
    const fs::path dir =
        fs::temp_directory_path() / ("qorvane-export-bench-" + std::to_string(getpid()));
    request.base = (dir / "号码").string();
    std::size_t files = 0;
    std::size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        state.ResumeTiming();
        // The export reads the list; the numbers it wrote then leave a copy, as they leave the
        // window's list once the files are complete.
        const ExportResult result = runExport(list, request, rules, &regions);
        state.PauseTiming();
        std::optional<NumberList> copy(list);
        state.ResumeTiming();
        removeExported(*copy, result);
        state.PauseTiming();
        files = result.filesWritten;
        left = copy->size();
        copy.reset();
        if (result.failed())
            state.SkipWithError("a file could not be written");
        state.ResumeTiming();
    }
    fs::remove_all(dir);
    state.counters["files"] = static_cast<double>(files);
    state.counters["left"] = static_cast<double>(left);
    state.counters["list_MB"] = static_cast<double>(list.memoryUsage()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMegabytes();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

ExportRequest request(ExportMode mode)
{
    ExportRequest r;
    r.mode = mode;
    return r;
}

void listOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(numbers(static_cast<std::size_t>(state.range(0))).size());
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(listOnly)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

void prefixExport(benchmark::State& state)
{
    ExportRequest r = request(ExportMode::Prefix);
    r.prefixLength = static_cast<std::size_t>(state.range(0));
    runExportBench(state, r, static_cast<std::size_t>(state.range(1)));
}
BENCHMARK(prefixExport)
    ->Args({3, 2000})
    ->Args({7, 2000})
    ->Args({7, 100000})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void repeatExport(benchmark::State& state)
{
    runExportBench(state, request(ExportMode::Repeat), 2000);
}
BENCHMARK(repeatExport)->Iterations(2)->Unit(benchmark::kMillisecond);

void regionExport(benchmark::State& state)
{
    runExportBench(state, request(ExportMode::Region), static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(regionExport)->Arg(2000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

void carrierExport(benchmark::State& state)
{
    ExportRequest r = request(ExportMode::Type);
    r.type = TypeCriterion::ofCarrier(Carrier::Mobile);
    runExportBench(state, r, 2000);
}
BENCHMARK(carrierExport)->Iterations(2)->Unit(benchmark::kMillisecond);

void batchExport(benchmark::State& state)
{
    ExportRequest r = request(ExportMode::Batches);
    r.batchSize = 5000;
    runExportBench(state, r, 2000);
}
BENCHMARK(batchExport)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qorvane

BENCHMARK_MAIN();
