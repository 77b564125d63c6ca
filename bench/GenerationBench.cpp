// Generation: ten million numbers (1,000 segments) expanded into a NumberList, the way the page
// makes them, with the time and the memory they take.
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "generation/GenerationMemory.h"
#include "generation/GenerationRun.h"
#include "generation/SegmentExpansion.h"
#include "numbers/NumberList.h"

namespace {

using namespace qorvane;

constexpr std::size_t kSegments = 1000;

std::vector<std::string> segments()
{
    std::vector<std::string> result;
    for (std::size_t i = 0; i < kSegments; ++i)
        result.push_back(std::to_string(1390000 + i));
    return result;
}

/// Peak resident memory of the process so far, in bytes.
double peakRss()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void reportMemory(benchmark::State& state, const NumberList& list)
{
    const auto numbers = static_cast<double>(list.size());
    state.counters["numbers"] = numbers;
    state.counters["list_bytes_per_number"] = static_cast<double>(list.memoryUsage()) / numbers;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}

/// One run on the worker in a fresh process, before any benchmark has raised the high-water
/// mark: its growth is the peak memory the page's generation asks for.
void measurePeakMemory()
{
    const auto input = segments();
    const double before = peakRss();
    GenerationRun run(input);
    NumberList list = run.takeNumbers();
    const double growth = peakRss() - before;
    std::printf("generation of %zu numbers: peak memory growth %.1f MB (%.2f bytes per number), "
                "the page's estimate %.1f MB, list %.2f bytes per number\n",
                list.size(), growth / 1048576.0, growth / static_cast<double>(list.size()),
                static_cast<double>(generationBytes(kSegments)) / 1048576.0,
                static_cast<double>(list.memoryUsage()) / static_cast<double>(list.size()));
}

void BM_ExpandIntoNumberList(benchmark::State& state)
{
    const auto input = segments();
    NumberList last;
    for (auto _ : state) {
        NumberList list;
        expandSegments(input, list);
        benchmark::DoNotOptimize(list.size());
        state.PauseTiming();
        last = std::move(list);
        last = NumberList(); // freed outside the timing
        state.ResumeTiming();
    }
    NumberList list;
    expandSegments(input, list);
    reportMemory(state, list);
}
BENCHMARK(BM_ExpandIntoNumberList)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The page's road: a worker thread makes the list, the caller takes it over.
void BM_GenerationRunOnWorker(benchmark::State& state)
{
    const auto input = segments();
    std::size_t size = 0;
    for (auto _ : state) {
        GenerationRun run(input);
        NumberList list = run.takeNumbers();
        size = list.size();
        benchmark::DoNotOptimize(size);
    }
    GenerationRun run(input);
    reportMemory(state, run.takeNumbers());
}
BENCHMARK(BM_GenerationRunOnWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    measurePeakMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
