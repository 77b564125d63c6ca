/*
 * Starts reader threads, with a count that can make later starts fail: -1 means no limit,
 * otherwise the number of starts still allowed.
 */
#include "import/ReaderThreads.h"

#include <atomic>
#include <system_error>

namespace qorvane {
namespace {

std::atomic<int> g_startsLeft{-1};

} // namespace

std::jthread startReaderThread(std::function<void()> work)
{
    for (int left = g_startsLeft.load(); left >= 0;) {
        if (left == 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "cannot start a thread");
        // On failure, the exchange reloads `left`, so concurrent starts each use up exactly one.
        if (g_startsLeft.compare_exchange_weak(left, left - 1))
            break;
    }
    return std::jthread(std::move(work));
}

void failReaderThreadsAfter(int succeeding)
{
    g_startsLeft = succeeding < 0 ? -1 : succeeding;
}

} // namespace qorvane
