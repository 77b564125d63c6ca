/*
 * Tests UrlQueue, which hands out addresses first in, first out and accepts an address only while
 * it is not already waiting. Letter case makes addresses different. A taken address can be queued
 * again. One producer and four takers running at once must lose no address.
 */
#include "crawl/UrlQueue.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qorvane {
namespace {

TEST(UrlQueue, FirstInFirstOutEachAddressOnceWhileWaiting)
{
    UrlQueue queue;
    EXPECT_TRUE(queue.appendIfAbsent("a"));
    EXPECT_TRUE(queue.appendIfAbsent("b"));
    // "a" is still waiting, so it is refused.
    EXPECT_FALSE(queue.appendIfAbsent("a"));
    EXPECT_TRUE(queue.appendIfAbsent("A")); // letter case counts
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.takeFirst(), "a");
    EXPECT_FALSE(queue.contains("a"));
    // takeFirst removed "a" from the waiting set, so it is accepted again and goes to the back.
    EXPECT_TRUE(queue.appendIfAbsent("a")); // taken addresses may be queued again
    EXPECT_EQ(queue.takeFirst(), "b");
    EXPECT_EQ(queue.takeFirst(), "A");
    EXPECT_EQ(queue.takeFirst(), "a");
    // An empty queue gives std::nullopt rather than blocking.
    EXPECT_EQ(queue.takeFirst(), std::nullopt);
    EXPECT_TRUE(queue.empty());
}

TEST(UrlQueue, ProducerAndTakersAtOnceLoseNothing)
{
    UrlQueue queue;
    constexpr int kCount = 20000;
    std::atomic<int> taken{0};
    std::atomic<bool> produced{false};
    std::vector<std::jthread> takers;
    for (int t = 0; t < 4; ++t) {
        takers.emplace_back([&] {
            // `produced` is tested before empty(): once it is true, every append has already
            // happened, so an empty queue then stays empty.
            while (!produced || !queue.empty()) {
                if (queue.takeFirst())
                    ++taken;
            }
        });
    }
    for (int i = 0; i < kCount; ++i)
        queue.appendIfAbsent("http://x/" + std::to_string(i));
    produced = true;
    // Clearing the vector joins every taker before `taken` is read.
    takers.clear();
    EXPECT_EQ(taken, kCount);
}

} // namespace
} // namespace qorvane
