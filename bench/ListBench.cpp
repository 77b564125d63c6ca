// NumberList on ten million numbers with about 30 % repeats: the list operations one by one,
// and the bytes the list holds per number.
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "base/NullProgress.h"
#include "numbers/NumberList.h"
#include "processing/ListOperations.h"

namespace qorvane {
namespace {

constexpr std::size_t kCount = 10'000'000;

/// The numbers as text, one per line, generated once.
const std::string& numberText()
{
    // Built once on first use with a fixed seed, so every run sees the same ten million lines. The
    // first number is always new because `issued` is empty.
    static const std::string text = [] {
        std::mt19937_64 random(20120101);
        std::vector<std::uint64_t> issued;
        issued.reserve(kCount);
        std::string out;
        // Each line is eleven digits plus a newline.
        out.reserve(kCount * 12);
        const std::uint64_t prefixes[] = {13, 15, 18};
        for (std::size_t i = 0; i < kCount; ++i) {
            std::uint64_t n;
            if (!issued.empty() && random() % 10 < 3) {
                n = issued[random() % issued.size()];
            } else {
                // A new number is a prefix times 10^9 plus up to nine digits. For example, 15 and
                // 123456789 give 15123456789, which is always eleven digits.
                n = prefixes[random() % 3] * 1000000000ULL + random() % 1000000000ULL;
                issued.push_back(n);
            }
            out += std::to_string(n);
            out += '\n';
        }
        return out;
    }();
    return text;
}

const NumberList& numbers()
{
    static const NumberList list = [] {
        NumberList l;
        l.appendLines(numberText(), true);
        return l;
    }();
    return list;
}

void parseLines(benchmark::State& state)
{
    const std::string& text = numberText(); // generated outside the timing
    for (auto _ : state) {
        NumberList list;
        list.reserve(kCount);
        list.appendLines(text, true);
        benchmark::DoNotOptimize(list.size());
        // The counter is overwritten each pass, so the last pass's value is reported.
        state.counters["bytes/number"] =
            static_cast<double>(list.memoryUsage()) / static_cast<double>(list.size());
    }
}
BENCHMARK(parseLines)->Unit(benchmark::kMillisecond);

/// Copies the list outside the timing, then times `op` on the copy.
template <typename Op> void onCopy(benchmark::State& state, Op op)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass works on its own copy, so an operation that reorders or shrinks the list never
        // affects the next pass or other benchmarks.
        NumberList list = numbers();
        state.ResumeTiming();
        op(list);
        benchmark::DoNotOptimize(list.size());
        state.PauseTiming();
        // The copy is cleared with the timer paused, so that cost stays out of `op`'s time.
        list.clear();
        state.ResumeTiming();
    }
}

void removeDuplicates(benchmark::State& state)
{
    onCopy(state, [](NumberList& l) { l.removeDuplicates(); });
}
BENCHMARK(removeDuplicates)->Unit(benchmark::kMillisecond);

void sort(benchmark::State& state)
{
    // Switching the list to sorted mode is the operation timed as the sort.
    onCopy(state, [](NumberList& l) { l.setSortedMode(true); });
}
BENCHMARK(sort)->Unit(benchmark::kMillisecond);

void shuffle(benchmark::State& state)
{
    // A fixed shuffle seed keeps each pass's work the same.
    onCopy(state, [](NumberList& l) { l.shuffle(7); });
}
BENCHMARK(shuffle)->Unit(benchmark::kMillisecond);

void filterAgainstAMillionLines(benchmark::State& state)
{
    // Every line is exactly 12 bytes, so the first 12,000,000 bytes are exactly the first million
    // lines, used as filter keys.
    const std::string keys = numberText().substr(0, 12 * 1'000'000);
    onCopy(state, [&](NumberList& l) {
        NullProgress progress;
        filterNumbers(l, keys, progress);
    });
}
BENCHMARK(filterAgainstAMillionLines)->Unit(benchmark::kMillisecond);

void mergeAMillionIntoSorted(benchmark::State& state)
{
    // Sorted once outside the loop. The million added numbers are already in the list, so the
    // merge adds only repeats.
    NumberList sorted = numbers();
    sorted.setSortedMode(true);
    const NumberList more = numbers().copyRange(0, 1'000'000);
    for (auto _ : state) {
        state.PauseTiming();
        // Only the copy is excluded from the time.
        NumberList list = sorted;
        state.ResumeTiming();
        list.addAll(more);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(mergeAMillionIntoSorted)->Unit(benchmark::kMillisecond);

void cleanNonMobile(benchmark::State& state)
{
    NumberRules rules;
    // New numbers use prefixes 13, 15 and 18 in equal shares, so these rules name two of the
    // three.
    rules.firstTwoDigits = "13;15";
    onCopy(state, [&](NumberList& l) {
        NullProgress progress;
        removeNonMobileNumbers(l, rules, progress);
    });
}
BENCHMARK(cleanNonMobile)->Unit(benchmark::kMillisecond);

void copyToClipboardText(benchmark::State& state)
{
    for (auto _ : state) {
        NullProgress progress;
        // This operation reads the shared list directly, because it leaves the list unchanged and
        // no copy is needed.
        benchmark::DoNotOptimize(clipboardText(numbers(), progress).size());
    }
}
BENCHMARK(copyToClipboardText)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qorvane

BENCHMARK_MAIN();
