#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "numbers/NumberList.h"

namespace qorvane {

/// Expands segments into numbers on a worker thread, so that a window stays responsive while
/// hundreds of millions of numbers are made.
///
/// The numbers come in chunks of about a million, which the taker appends to its list as they
/// arrive: a few chunks wait at most, and the worker waits while they do, so a run takes no more
/// memory beside the growing list than those chunks. The window reads generated() for its
/// progress bar.
class GenerationRun {
public:
    /// Segments in one chunk: a million numbers, eight megabytes.
    static constexpr std::size_t kSegmentsPerChunk = 100;
    /// Chunks that may wait for the taker.
    static constexpr std::size_t kWaitingChunks = 4;

    /// Starts at once. `onReady`, if given, is called on the worker thread after each chunk it
    /// queues and as its last act, whether the run completed or was stopped.
    explicit GenerationRun(std::vector<std::string> segments, std::function<void()> onReady = {});
    /// Stops the run and waits for the worker.
    ~GenerationRun();
    GenerationRun(const GenerationRun&) = delete;
    GenerationRun& operator=(const GenerationRun&) = delete;

    /// Numbers the run makes in all: 10,000 per segment.
    std::uint64_t total() const { return m_total; }
    /// Numbers made so far; may be read from any thread.
    std::uint64_t generated() const { return m_generated.load(std::memory_order_relaxed); }

    /// Asks the worker to end at its next segment; it makes no more chunks.
    void stop() { m_thread.request_stop(); }
    bool stopRequested() const { return m_thread.get_stop_token().stop_requested(); }

    /// The oldest chunk waiting, if any; never waits. Chunks come in segment order.
    std::optional<NumberList> takeChunk();
    /// The worker has ended (its last chunk may still wait to be taken).
    bool finished() const;
    /// After finished(): every segment was expanded (not stopped, not out of memory).
    bool completed() const;
    /// After finished(): the machine refused the memory although the estimate allowed it.
    bool ranOutOfMemory() const;

    /// Waits for the whole run and returns its numbers in segment order; an empty list if it
    /// was stopped or ran out of memory. For callers that may wait (commands, tests): a window
    /// takes chunks instead.
    NumberList takeNumbers();

private:
    void run(std::stop_token stop);
    /// Queues `chunk`, waiting while kWaitingChunks wait; false when stopped meanwhile.
    bool hand(NumberList chunk, std::stop_token stop);

    std::vector<std::string> m_segments;
    std::function<void()> m_onReady;
    std::uint64_t m_total = 0;
    std::atomic<std::uint64_t> m_generated{0};

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<NumberList> m_chunks;
    bool m_finished = false;
    bool m_completed = false;
    bool m_outOfMemory = false;

    std::jthread m_thread; // last: it starts once everything above exists
};

} // namespace qorvane
