#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "numbers/NumberList.h"

namespace qorvane {

/// Expands segments into a new NumberList on a worker thread, so that a window stays responsive
/// while tens of millions of numbers are made. The window reads generated() for its progress bar
/// and takes the numbers once the run has finished.
class GenerationRun {
public:
    /// Starts at once. `onFinished`, if given, is called on the worker thread as its last act,
    /// whether the run completed or was stopped.
    explicit GenerationRun(std::vector<std::string> segments,
                           std::function<void()> onFinished = {});
    /// Stops the run and waits for the worker.
    ~GenerationRun();
    GenerationRun(const GenerationRun&) = delete;
    GenerationRun& operator=(const GenerationRun&) = delete;

    /// Numbers the run makes in all: 10,000 per segment.
    std::uint64_t total() const { return m_total; }
    /// Numbers made so far; may be read from any thread.
    std::uint64_t generated() const { return m_generated.load(std::memory_order_relaxed); }

    /// Asks the worker to end after the segment it is on.
    void stop() { m_thread.request_stop(); }
    /// Waits for the worker. Returns the numbers made, in segment order, if the run completed;
    /// an empty list if it was stopped or ran out of memory. Call once.
    NumberList takeNumbers();
    /// After takeNumbers: the machine refused the memory although the estimate allowed it.
    bool ranOutOfMemory() const { return m_outOfMemory; }

private:
    void run(std::stop_token stop);

    std::vector<std::string> m_segments;
    std::function<void()> m_onFinished;
    std::uint64_t m_total = 0;
    std::atomic<std::uint64_t> m_generated{0};
    NumberList m_numbers;
    bool m_outOfMemory = false;
    std::jthread m_thread; // last: it starts once everything above exists
};

} // namespace qorvane
