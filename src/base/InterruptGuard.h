#pragma once

#include <atomic>
#include <csignal>
#include <stop_token>
#include <thread>

namespace qorvane {

/// While it lives, Ctrl-C (SIGINT) and SIGTERM end the command's work instead of the process:
/// the command sees `requested()` or its stop token, stops, removes its temporary files and
/// exits 130. The earlier handlers come back when it goes. One at a time.
///
/// Install it once the input is read: a read from a pipe or a terminal that a signal cuts short
/// is retried, so a command waiting for input would not see the signal until more came.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    /// Whether a signal arrived since the guard was installed.
    static bool requested() { return flag().load(std::memory_order_relaxed); }
    /// The flag itself, for loops that take one.
    static const std::atomic<bool>& flag();

    /// A token whose stop is requested when a signal arrives, for work that takes one.
    std::stop_token stopToken() const { return m_stop.get_token(); }

    /// The exit code of a command that a signal ended.
    static constexpr int kExitCode = 130;

private:
    struct sigaction m_previousInt = {};
    struct sigaction m_previousTerm = {};
    std::stop_source m_stop;
    std::atomic<bool> m_leaving{false};
    // A handler may do little: it writes a byte to a pipe, and this thread, woken by it,
    // requests the stop.
    std::thread m_watcher;
};

} // namespace qorvane
