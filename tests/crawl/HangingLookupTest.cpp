// Fetches whose name lookup hangs. This executable has a name lookup of its own: the C
// library's getaddrinfo is replaced in this process only, so that names under ".hang.test"
// hang as a dead DNS server would, without any packet leaving the machine.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <future>
#include <mutex>
#include <netdb.h>
#include <string_view>

#include <gtest/gtest.h>

#include "crawl/PageFetcher.h"
#include "support/WaitUntil.h"
#include "websearch/TaskSlot.h"

namespace {

std::mutex g_mutex;
std::condition_variable g_released;
bool g_release = false;
std::atomic<int> g_hanging{0};

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result)
{
    if (node && std::string_view(node).ends_with(".hang.test")) {
        ++g_hanging;
        {
            std::unique_lock lock(g_mutex);
            g_released.wait_for(lock, std::chrono::minutes(2), [] { return g_release; });
        }
        --g_hanging;
        return EAI_AGAIN;
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}

namespace qorvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::waitUntil;

/// The bound the stop of a fetch stuck in a lookup is held to.
constexpr auto kStopBound = 1s;

class HangingLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard lock(g_mutex);
        g_release = false;
    }

    // Lets every lookup left behind end, so that none outlives its test.
    void TearDown() override
    {
        {
            std::lock_guard lock(g_mutex);
            g_release = true;
        }
        g_released.notify_all();
        EXPECT_TRUE(waitUntil([] { return g_hanging == 0; }));
    }
};

TEST_F(HangingLookupTest, AFetchStoppedDuringItsLookupEndsAtOnce)
{
    FetchLimits limits;
    limits.connectTimeout = 600s; // only the stop may end this fetch
    limits.fetchTimeout = 600s;
    std::stop_source stop;
    auto fetched = std::async(std::launch::async, [&] {
        return PageFetcher(limits).fetch("http://shop.hang.test/", stop.get_token());
    });
    ASSERT_TRUE(waitUntil([] { return g_hanging == 1; }));

    const auto stopped = Clock::now();
    stop.request_stop();
    ASSERT_EQ(fetched.wait_for(60s), std::future_status::ready) << "the fetch waits on its lookup";
    EXPECT_LT(Clock::now() - stopped, test::scaled(kStopBound));
    EXPECT_EQ(fetched.get(), "");
    EXPECT_EQ(g_hanging, 1); // the lookup still hangs, on its own
}

TEST_F(HangingLookupTest, ASlotStoppedWhileItsSiteIsLookedUpEndsAtOnce)
{
    CrawlTiming timing;
    timing.fetch.connectTimeout = 600s;
    timing.fetch.fetchTimeout = 600s;
    timing.producerStartWait = 1ms;
    timing.workerStartWait = 1ms;
    auto slot = std::make_unique<TaskSlot>(1, timing);
    slot->start({"站", "2", SearchTask::kSiteOnly, "http://shop.hang.test/", "", "", "3"},
                EngineList{});
    ASSERT_TRUE(waitUntil([] { return g_hanging >= 1; }));

    // Stopping, and ending the slot with every thread of its run, as the command line does.
    const auto stopped = Clock::now();
    auto ended = std::async(std::launch::async, [&] {
        slot->stop();
        slot->completeStop();
        slot.reset();
    });
    ASSERT_EQ(ended.wait_for(60s), std::future_status::ready) << "the stop waits on the lookup";
    EXPECT_LT(Clock::now() - stopped, test::scaled(kStopBound));
}

} // namespace
} // namespace qorvane
