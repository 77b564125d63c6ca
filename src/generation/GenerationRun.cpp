/*
 * Runs the expansion on a jthread that starts in the constructor. It hands chunks to the taker
 * through a deque guarded by one mutex, with one condition variable notified on every change. The
 * worker blocks in hand() while kWaitingChunks chunks wait. takeChunk() and takeNumbers() pop
 * chunks and wake it. At the end the worker sets its three flags under the lock and calls onReady
 * a last time.
 */
#include "generation/GenerationRun.h"

#include <new>
#include <span>

#include "generation/Segment.h"
#include "generation/SegmentExpansion.h"

namespace qorvane {

GenerationRun::GenerationRun(std::vector<std::string> segments, std::function<void()> onReady)
    : m_segments(std::move(segments))
    , m_onReady(std::move(onReady))
    , m_total(static_cast<std::uint64_t>(m_segments.size()) * kNumbersPerSegment)
    , m_thread([this](std::stop_token stop) { run(stop); })
{
}

GenerationRun::~GenerationRun()
{
    // Stops and joins in the body, while every member the worker uses still exists. The stop also
    // wakes a worker that is waiting in hand().
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

void GenerationRun::run(std::stop_token stop)
{
    bool completed = true;
    bool outOfMemory = false;
    try {
        const std::span<const std::string> all(m_segments);
        // Each pass expands up to kSegmentsPerChunk segments: 250 segments give chunks of 100, 100
        // and 50. A stop turns completed false and ends the loop.
        for (std::size_t at = 0; completed && at < all.size(); at += kSegmentsPerChunk) {
            NumberList chunk;
            completed =
                expandSegments(all.subspan(at, std::min(kSegmentsPerChunk, all.size() - at)), chunk,
                               stop, &m_generated) &&
                hand(std::move(chunk), stop);
        }
    } catch (const std::bad_alloc&) {
        // Chunks queued before the failure stay for the taker.
        completed = false;
        outOfMemory = true;
    }
    {
        std::lock_guard lock(m_mutex);
        // All three flags change together under the lock, so a reader that sees finished() also
        // sees the final values of the other two.
        m_finished = true;
        m_completed = completed;
        m_outOfMemory = outOfMemory;
    }
    m_changed.notify_all();
    // Called outside the lock, so a callback may call takeChunk() or finished() without
    // deadlocking on the mutex.
    if (m_onReady)
        m_onReady();
}

bool GenerationRun::hand(NumberList chunk, std::stop_token stop)
{
    {
        std::unique_lock lock(m_mutex);
        // Wakes for room or for a stop. A stop drops the chunk.
        m_changed.wait(lock, stop, [this] { return m_chunks.size() < kWaitingChunks; });
        if (stop.stop_requested())
            return false;
        m_chunks.push_back(std::move(chunk));
    }
    m_changed.notify_all();
    if (m_onReady)
        m_onReady();
    return true;
}

std::optional<NumberList> GenerationRun::takeChunk()
{
    std::optional<NumberList> chunk;
    {
        std::lock_guard lock(m_mutex);
        if (m_chunks.empty())
            return std::nullopt;
        chunk.emplace(std::move(m_chunks.front()));
        m_chunks.pop_front();
    }
    m_changed.notify_all(); // room for the worker
    return chunk;
}

bool GenerationRun::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool GenerationRun::completed() const
{
    std::lock_guard lock(m_mutex);
    return m_completed;
}

bool GenerationRun::ranOutOfMemory() const
{
    std::lock_guard lock(m_mutex);
    return m_outOfMemory;
}

NumberList GenerationRun::takeNumbers()
{
    NumberList all;
    all.reserve(static_cast<std::size_t>(m_total)); // address space: pages come as they are written
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_chunks.empty() || m_finished; });
        if (m_chunks.empty())
            break; // finished, everything taken
        NumberList chunk = std::move(m_chunks.front());
        m_chunks.pop_front();
        // Appends without the lock, so the worker can queue its next chunk meanwhile.
        lock.unlock();
        m_changed.notify_all();
        all.addAll(std::move(chunk));
        lock.lock();
    }
    const bool completed = m_completed;
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
    // A stopped or failed run drops everything appended so far.
    return completed ? std::move(all) : NumberList();
}

} // namespace qorvane
