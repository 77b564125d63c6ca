#include "crawl/RunReaper.h"

#include <latch>
#include <vector>

#include <gtest/gtest.h>

namespace qorvane {
namespace {

using namespace std::chrono_literals;

/// Records the thread and the order it is destroyed in; waits for `gate` first, if given.
struct Ended {
    std::vector<int>& order;
    std::thread::id& thread;
    int id;
    std::latch* gate = nullptr;
    ~Ended()
    {
        if (gate)
            gate->wait();
        thread = std::this_thread::get_id();
        order.push_back(id);
    }
};

TEST(RunReaper, DestroysWhatItIsHandedOnItsThreadInOrder)
{
    std::vector<int> order;
    std::thread::id thread;
    std::latch gate(1);
    RunReaper reaper;
    EXPECT_TRUE(reaper.idle());
    auto first = reaper.hand(std::make_unique<Ended>(order, thread, 1, &gate));
    auto second = reaper.hand(std::make_unique<Ended>(order, thread, 2));
    // Handing over never waits; the first run holds the reaper until its gate opens.
    EXPECT_FALSE(reaper.waitIdle(20ms));
    EXPECT_FALSE(reaper.idle());
    EXPECT_EQ(second.wait_for(0s), std::future_status::timeout);
    gate.count_down();
    EXPECT_TRUE(reaper.waitIdle(60s));
    EXPECT_EQ(first.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(second.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(RunReaper, DestroysWhatIsLeftWhenItEnds)
{
    std::vector<int> order;
    std::thread::id thread;
    std::shared_future<void> done;
    {
        RunReaper reaper;
        for (int id = 1; id <= 3; ++id)
            done = reaper.hand(std::make_unique<Ended>(order, thread, id));
    }
    EXPECT_EQ(done.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace qorvane
