/*
 * Destroys handed-over runs on one background thread: handErased queues each run with a promise,
 * and reap takes them in order, destroys each one outside the lock and then fulfils its promise.
 */
#include "crawl/RunReaper.h"

namespace qorvane {

RunReaper& RunReaper::shared()
{
    static RunReaper reaper;
    return reaper;
}

// m_thread is declared last, so the mutex, the conditions and the queue exist before reap starts.
RunReaper::RunReaper()
    : m_thread([this] { reap(); })
{
}

RunReaper::~RunReaper()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::shared_future<void> RunReaper::handErased(std::shared_ptr<void> run)
{
    std::promise<void> destroyed;
    std::shared_future<void> done = destroyed.get_future().share();
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back({std::move(run), std::move(destroyed)});
    }
    m_wake.notify_all();
    return done;
}

bool RunReaper::waitIdle(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, bound, [this] { return m_items.empty() && !m_busy; });
}

bool RunReaper::idle() const
{
    std::lock_guard lock(m_mutex);
    return m_items.empty() && !m_busy;
}

void RunReaper::reap()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_closing || !m_items.empty(); });
        // On closing, the runs still queued are destroyed first; the thread returns only once the
        // queue is empty.
        if (m_items.empty())
            return; // closing, and nothing is left
        Item item = std::move(m_items.front());
        m_items.pop_front();
        // m_busy keeps idle() false while the run, already off the queue, is destroyed with the
        // lock released.
        m_busy = true;
        lock.unlock();
        item.run.reset(); // joins the run's threads
        item.destroyed.set_value();
        lock.lock();
        m_busy = false;
        if (m_items.empty())
            m_idle.notify_all();
    }
}

} // namespace qorvane
