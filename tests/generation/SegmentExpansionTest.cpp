/*
 * Checks the expansion of seven-character segments into their ten thousand numbers, both as direct
 * appends to a NumberList and as newline-separated text from SegmentLines. GenerationRun does the
 * same work on a worker thread and hands finished chunks to whoever takes them, blocking while too
 * many chunks are waiting. Expected values come from a numbersOf that pads with std::to_string,
 * independent of the code under test, joined in order by concat.
 */
#include "generation/SegmentExpansion.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "generation/GenerationRun.h"
#include "generation/SegmentLines.h"
#include "support/WaitUntil.h"

namespace qorvane {
namespace {

using Texts = std::vector<std::string>;

/// segment + 0000 … 9999, spelled the slow, obvious way.
Texts numbersOf(const std::string& segment)
{
    // Pads by hand: i = 42 gives "42" and two zeros, so the suffix is "0042".
    Texts numbers;
    for (int i = 0; i < 10000; ++i) {
        std::string suffix = std::to_string(i);
        numbers.push_back(segment + std::string(4 - suffix.size(), '0') + suffix);
    }
    return numbers;
}

Texts concat(std::initializer_list<Texts> parts)
{
    Texts all;
    for (const Texts& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(SegmentExpansion, OneSegmentGivesItsTenThousandNumbersInOrder)
{
    NumberList list;
    expandSegment("1390000", list);
    ASSERT_EQ(list.size(), 10000u);
    EXPECT_EQ(list.text(0), "13900000000");
    EXPECT_EQ(list.text(9999), "13900009999");
    EXPECT_EQ(list.texts(), numbersOf("1390000"));
}

TEST(SegmentExpansion, AppendsAfterEarlierItemsAndRepeatsASegmentTwice)
{
    // The expanded numbers go after the two existing items, even "x", which is not a number: 2 + 2
    // × 10,000 = 20,002.
    NumberList list{"x", "13800138000"};
    const std::string same[] = {"1852233", "1852233"};
    EXPECT_TRUE(expandSegments(same, list));
    ASSERT_EQ(list.size(), 20002u);
    EXPECT_EQ(list.texts(),
              concat({{"x", "13800138000"}, numbersOf("1852233"), numbersOf("1852233")}));
}

TEST(SegmentExpansion, KeepsTheOrderOfTheSegmentsAcrossBatchesAndTexts)
{
    // More segments than one text batch holds, with texts that are not seven digits between
    // them: those take the slow road and must still land in their place.
    std::vector<std::string> segments;
    // Builds 1999900, 1999893 and so on down to 1999774, then adds "13a4567", "1234" and
    // "0000000", 22 texts in all.
    for (int i = 0; i < 19; ++i)
        segments.push_back(std::to_string(1999900 - i * 7));
    segments.insert(segments.begin() + 3, "13a4567");
    segments.insert(segments.begin() + 11, "1234");
    segments.push_back("0000000");

    NumberList list;
    std::atomic<std::uint64_t> generated{0};
    EXPECT_TRUE(expandSegments(segments, list, {}, &generated));
    Texts expected;
    for (const auto& s : segments) {
        Texts part = numbersOf(s);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(list.texts(), expected);
    // The counter sees every number, 22 × 10,000 = 220,000.
    EXPECT_EQ(generated.load(), segments.size() * 10000);
}

TEST(SegmentExpansion, StopsBetweenSegmentsWhenAsked)
{
    std::stop_source stop;
    // The stop is requested before the call, so expandSegments returns false and appends nothing.
    stop.request_stop();
    NumberList list;
    const std::string segments[] = {"1390000", "1390001"};
    EXPECT_FALSE(expandSegments(segments, list, stop.get_token()));
    EXPECT_TRUE(list.empty());
}

TEST(SegmentExpansion, SegmentLinesAreTheNumbersOneALine)
{
    // Holds two segments; after two adds the batch is full.
    SegmentLines lines(2);
    lines.add("1390000");
    lines.add("1770123");
    EXPECT_TRUE(lines.full());
    std::string expected;
    for (const auto& n : concat({numbersOf("1390000"), numbersOf("1770123")}))
        expected += n + "\n";
    EXPECT_EQ(lines.text(), expected);
    // Reused after clear(): the template under the segment digits is intact.
    lines.clear();
    lines.add("1500009");
    EXPECT_EQ(lines.text().substr(0, 24), "15000090000\n15000090001\n");
    // One segment gives 10,000 lines of 12 bytes: 120,000.
    EXPECT_EQ(lines.text().size(), 120000u);
}

TEST(GenerationRun, MakesTheNumbersOnAWorkerAndHandsThemOver)
{
    std::atomic<bool> finished{false};
    // takeNumbers waits for the worker, so the finished callback has run by the time it returns.
    GenerationRun run({"1390000", "1300001", "1390000"}, [&] { finished = true; });
    EXPECT_EQ(run.total(), 30000u);
    NumberList numbers = run.takeNumbers();
    EXPECT_TRUE(finished);
    EXPECT_EQ(run.generated(), 30000u);
    EXPECT_FALSE(run.ranOutOfMemory());
    EXPECT_EQ(numbers.texts(),
              concat({numbersOf("1390000"), numbersOf("1300001"), numbersOf("1390000")}));
}

TEST(GenerationRun, StoppingGivesNothingOrEverythingNeverAPart)
{
    // 200 segments make 2,000,000 numbers, and the list comes back either empty or complete.
    std::vector<std::string> segments(200, "1390000");
    GenerationRun run(segments);
    run.stop();
    const NumberList numbers = run.takeNumbers();
    EXPECT_TRUE(numbers.empty() || numbers.size() == 2'000'000u) << numbers.size();
}

TEST(GenerationRun, HandsChunksInOrderAndWaitsWhileTooManyWait)
{
    // Six chunks of 100 segments and a last one of 10; nobody takes them at first.
    std::vector<std::string> segments;
    // 610 segments make 6,100,000 numbers: six chunks of a million and a last one of 100,000.
    for (int i = 0; i < 610; ++i)
        segments.push_back(std::to_string(1300000 + i));
    GenerationRun run(segments);
    const std::uint64_t perChunk = GenerationRun::kSegmentsPerChunk * 10000;
    // Four chunks wait and a fifth is made; the worker goes no further until one is taken.
    ASSERT_TRUE(test::waitUntil(
        [&] { return run.generated() == (GenerationRun::kWaitingChunks + 1) * perChunk; }));
    // After a pause the count must not have grown, which shows the worker is blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(run.generated(), (GenerationRun::kWaitingChunks + 1) * perChunk);
    EXPECT_FALSE(run.finished());

    NumberList all;
    auto takeAll = [&] {
        // takeChunk gives nothing when no chunk is waiting, which ends this inner loop.
        while (auto chunk = run.takeChunk()) {
            EXPECT_TRUE(chunk->size() == perChunk || chunk->size() == 100'000u) << chunk->size();
            all.addAll(std::move(*chunk));
        }
    };
    ASSERT_TRUE(test::waitUntil([&] {
        takeAll();
        return run.finished();
    }));
    takeAll(); // the last chunk came before the end
    EXPECT_EQ(all.size(), 6'100'000u);
    EXPECT_TRUE(run.completed());
    EXPECT_EQ(all.text(0), "13000000000");
    EXPECT_EQ(all.text(999'999), "13000999999");
    // Index 1,000,000 is the first number of 1300100, the first segment of the second chunk.
    EXPECT_EQ(all.text(1'000'000), "13001000000");
    EXPECT_EQ(all.text(6'099'999), "13006099999");
}

TEST(GenerationRun, DestroyingARunningRunStopsAndJoinsIt)
{
    std::atomic<bool> finished{false};
    {
        // Leaving the scope destroys the run mid-work; by then the finished callback has run.
        GenerationRun run(std::vector<std::string>(2000, "1390000"), [&] { finished = true; });
    }
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace qorvane
