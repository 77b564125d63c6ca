#include "base/InterruptGuard.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qorvane {
namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

/// The pipe that wakes the watcher: made once and kept for the life of the process, so that a
/// handler running late never writes to a descriptor closed under it.
struct WakePipe {
    int read = -1;
    int write = -1;
    WakePipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
            // A full pipe already wakes the watcher: the handler never waits on it.
            ::fcntl(write, F_SETFL, ::fcntl(write, F_GETFL) | O_NONBLOCK);
        }
    }
};

const WakePipe& wakePipe()
{
    static const WakePipe pipe;
    return pipe;
}

std::atomic<int> g_wakeFd{-1};

void wake(int fd)
{
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
}

extern "C" void onInterrupt(int)
{
    const int savedErrno = errno;
    g_interrupted.store(true, std::memory_order_relaxed);
    wake(g_wakeFd.load(std::memory_order_relaxed));
    errno = savedErrno;
}

} // namespace

InterruptGuard::InterruptGuard()
{
    g_interrupted = false;
    const WakePipe& pipe = wakePipe();
    g_wakeFd = pipe.write;
    if (pipe.read >= 0) {
        m_watcher = std::thread([this, fd = pipe.read] {
            char bytes[64];
            while (!m_leaving.load()) {
                const ssize_t got = ::read(fd, bytes, sizeof bytes);
                if (got < 0 && errno != EINTR)
                    break;
                if (g_interrupted.load(std::memory_order_relaxed))
                    m_stop.request_stop();
            }
        });
    }
    struct sigaction action = {};
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_previousInt);
    ::sigaction(SIGTERM, &action, &m_previousTerm);
    // A signal the process was started to ignore (a background job of a shell without job
    // control, nohup) stays ignored, as it would without the guard.
    if (m_previousInt.sa_handler == SIG_IGN)
        ::sigaction(SIGINT, &m_previousInt, nullptr);
    if (m_previousTerm.sa_handler == SIG_IGN)
        ::sigaction(SIGTERM, &m_previousTerm, nullptr);
}

InterruptGuard::~InterruptGuard()
{
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    g_wakeFd = -1;
    if (m_watcher.joinable()) {
        m_leaving = true;
        wake(wakePipe().write);
        m_watcher.join();
    }
}

const std::atomic<bool>& InterruptGuard::flag()
{
    return g_interrupted;
}

} // namespace qorvane
