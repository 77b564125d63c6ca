#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

class QObject;

namespace qorvane {

/// One job at a time off the UI thread, for a page.
///
/// `run(job, done, failed)` calls `job(std::stop_token)` on a thread of its own. What the job
/// returns goes to `done`, or whatever it throws (running out of memory included) goes to
/// `failed` as a `std::exception_ptr`: exactly one of the two is called, on the thread that made
/// the worker (the UI thread), through a queued call, once the job's thread has been joined.
/// So neither callback ever runs beside the job, and either may start the next job.
///
/// The job must not touch widgets; progress goes through something it captures (an
/// `AtomicProgress` a UI timer reads, say). Destruction asks a running job to stop, waits for
/// it, and drops a result not yet handed over.
class PageWorker {
public:
    PageWorker();
    ~PageWorker();
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    /// True from `run` until `done` or `failed` has been called.
    bool isRunning() const { return m_running; }

    /// Asks the running job to stop; it still ends through `done` or `failed`.
    void requestStop() { m_thread.request_stop(); }

    /// Starts `job`; returns false, and starts nothing, while another job runs.
    template <typename Job, typename Done, typename Failed>
    bool run(Job job, Done done, Failed failed);

private:
    /// `work` runs on the new thread and must not throw; `deliver` runs on the UI thread after
    /// the join.
    bool launch(std::function<void(std::stop_token)> work, std::function<void()> deliver);

    /// The context of the queued calls: deleting it with the worker drops a call not yet made.
    std::unique_ptr<QObject> m_receiver;
    bool m_running = false;
    std::jthread m_thread;
};

template <typename Job, typename Done, typename Failed>
bool PageWorker::run(Job job, Done done, Failed failed)
{
    if (m_running)
        return false;
    using Result = std::invoke_result_t<Job&, std::stop_token>;
    using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    // Made here, on the UI thread: a job that ran out of memory needs no room of its own to
    // report it, only the queued call.
    struct State {
        Job job;
        Done done;
        Failed failed;
        std::optional<Stored> result;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>(
        State{std::move(job), std::move(done), std::move(failed), std::nullopt, nullptr});
    return launch(
        [state](std::stop_token stop) {
            try {
                if constexpr (std::is_void_v<Result>) {
                    state->job(std::move(stop));
                    state->result.emplace();
                } else {
                    state->result.emplace(state->job(std::move(stop)));
                }
            } catch (...) {
                state->error = std::current_exception();
            }
        },
        [state] {
            if (state->error) {
                state->failed(state->error);
            } else if constexpr (std::is_void_v<Result>) {
                state->done();
            } else {
                state->done(std::move(*state->result));
            }
        });
}

} // namespace qorvane
