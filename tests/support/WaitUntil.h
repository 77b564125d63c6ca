#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <QCoreApplication>

namespace qorvane::test {

/// How much longer than usual the tests' time bounds are: a sanitizer build runs several times
/// slower, and its script says so in QORVANE_TEST_TIME_SCALE.
inline int timeScale()
{
    const char* text = std::getenv("QORVANE_TEST_TIME_SCALE");
    int scale = text ? std::atoi(text) : 1;
    return scale > 0 ? scale : 1;
}

/// A time bound of a test (a fetch time-out, say), stretched by timeScale().
template <typename Duration> Duration scaled(Duration bound)
{
    return bound * timeScale();
}

/// Waits until `done` holds, polling; with an application object it lets queued calls and
/// timers run meanwhile. The bound only keeps a fault from hanging the suite; it measures no
/// speed. Returns whether `done` came to hold.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::seconds(60))
{
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + bound * timeScale();
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return done();
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::this_thread::sleep_for(2ms); // the workers get the processor
    }
    return true;
}

} // namespace qorvane::test
