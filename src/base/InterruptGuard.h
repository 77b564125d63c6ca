#pragma once

#include <atomic>
#include <csignal>

namespace qorvane {

/// While it lives, Ctrl-C (SIGINT) and SIGTERM end the command's work instead of the process:
/// the command sees `requested()`, stops, cleans up and exits 130. The earlier handlers come
/// back when it goes. One at a time.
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

    /// The exit code of a command that a signal ended.
    static constexpr int kExitCode = 130;

private:
    struct sigaction m_previousInt = {};
    struct sigaction m_previousTerm = {};
};

} // namespace qorvane
