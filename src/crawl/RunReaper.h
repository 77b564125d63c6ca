#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace qorvane {

/// Ends the runs of the crawl slots away from their owner: a run handed over is destroyed on
/// the reaper's own thread, and destroying a run joins its threads. So the thread that stops,
/// restarts or closes a slot (the window's, in the desktop program) never waits on a worker.
///
/// Runs are destroyed one at a time, in the order handed over; a run may therefore wait for
/// the one handed over before it, never for a later one.
class RunReaper {
public:
    /// The process's reaper, started on first use.
    static RunReaper& shared();

    RunReaper();
    ~RunReaper(); // destroys whatever is still handed over, then ends its thread
    RunReaper(const RunReaper&) = delete;
    RunReaper& operator=(const RunReaper&) = delete;

    /// Hands `run` over. The future is ready once the run has been destroyed.
    template <typename Run> std::shared_future<void> hand(std::unique_ptr<Run> run)
    {
        return handErased(std::shared_ptr<void>(std::move(run)));
    }

    /// Waits until everything handed over so far has been destroyed, at most `bound`.
    /// Returns whether it has been.
    bool waitIdle(std::chrono::milliseconds bound);
    bool idle() const;

private:
    struct Item {
        std::shared_ptr<void> run;
        std::promise<void> destroyed;
    };

    std::shared_future<void> handErased(std::shared_ptr<void> run);
    void reap();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Item> m_items;
    bool m_busy = false; ///< a run is being destroyed
    bool m_closing = false;
    std::thread m_thread;
};

} // namespace qorvane
