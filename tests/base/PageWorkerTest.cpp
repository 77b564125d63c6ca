/*
 * Tests PageWorker, which runs one job at a time on a thread of its own and hands the job's result
 * or exception to callbacks on the Qt UI thread. Each test starts a job with run(job, onResult,
 * onError) and drives the event loop until a callback fires. It then checks which thread ran each
 * part and whether the worker is still running. The job receives a std::stop_token, and destroying
 * the worker requests a stop, waits for the job and drops what it returned.
 */
#include "base/ui/PageWorker.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "base/ErrorReport.h"

namespace qorvane {
namespace {

// The UI thread is taken to be the thread that owns the application object.
bool onUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

/// Runs the event loop until `done` holds; the bound only keeps a broken worker from hanging.
template <typename Done> bool waitFor(Done done)
{
    // qWaitFor processes events between checks, and that is what lets the worker's queued
    // deliveries arrive. The limit is 20000 ms.
    return QTest::qWaitFor(done, 20000);
}

TEST(PageWorker, HandsTheResultToTheUiThreadAndTakesTheNextJobFromThere)
{
    PageWorker worker;
    // This holds the first job until the refused second run has been tried, so the worker is
    // surely still busy at that point.
    std::binary_semaphore release{0};
    std::thread::id jobThread;
    std::unique_ptr<int> first; // a result that can only be moved
    bool firstOnUi = false;
    bool secondDone = false;
    bool secondOnUi = false;
    bool failed = false;

    // Its own result callback records whether it, too, ran on the UI thread.
    auto second = [&] {
        // Called from the first delivery: the first thread is joined, so this one may start.
        return worker.run([](std::stop_token) {},
                          [&] {
                              secondDone = true;
                              secondOnUi = onUiThread();
                          },
                          [&](std::exception_ptr) { failed = true; });
    };
    ASSERT_TRUE(worker.run(
        [&](std::stop_token) {
            release.acquire();
            jobThread = std::this_thread::get_id();
            return std::make_unique<int>(42);
        },
        [&](std::unique_ptr<int> result) {
            first = std::move(result);
            firstOnUi = onUiThread();
            // isRunning is already false inside the result callback, so a new job may be started
            // from there.
            EXPECT_FALSE(worker.isRunning());
            EXPECT_TRUE(second());
        },
        [&](std::exception_ptr) { failed = true; }));

    // This is checked before release, while the job is still blocked in acquire.
    EXPECT_TRUE(worker.isRunning());
    // One job at a time: a second start is refused while the first runs.
    EXPECT_FALSE(worker.run([](std::stop_token) { return 0; }, [&](int) { failed = true; },
                            [&](std::exception_ptr) { failed = true; }));
    // This lets the first job finish. Every later check waits on the second job's callback, which
    // the first delivery starts.
    release.release();

    ASSERT_TRUE(waitFor([&] { return secondDone; }));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, 42);
    // The job ran on a thread other than the test's own.
    EXPECT_NE(jobThread, std::this_thread::get_id());
    EXPECT_TRUE(firstOnUi);
    EXPECT_TRUE(secondOnUi);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(worker.isRunning());
}

TEST(PageWorker, AnythingTheJobThrowsArrivesAsTheError)
{
    struct Case {
        const char* what;
        std::function<int()> job;
        RuntimeError expected;
    };
    // Each case throws a different kind of value. describeException maps bad_alloc to code 7 with
    // its what(), and system_error to its error value with its what(). Other exceptions become
    // code 1 with their message, and anything else becomes 1 with unknown error.
    const Case cases[] = {
        {"out of memory", []() -> int { throw std::bad_alloc(); }, {7, std::bad_alloc().what()}},
        {"system error",
         []() -> int {
             throw std::system_error(std::make_error_code(std::errc::no_space_on_device), "写入");
         },
         {ENOSPC,
          std::system_error(std::make_error_code(std::errc::no_space_on_device), "写入").what()}},
        {"plain exception", []() -> int { throw std::runtime_error("坏了"); }, {1, "坏了"}},
        {"not an exception", []() -> int { throw 5; }, {1, "unknown error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageWorker worker;
        std::exception_ptr error;
        bool errorOnUi = false;
        bool done = false;
        // The callable is copied into the lambda, so each worker's job owns its own copy.
        ASSERT_TRUE(worker.run([job = c.job](std::stop_token) { return job(); },
                               [&](int) { done = true; },
                               [&](std::exception_ptr e) {
                                   error = e;
                                   errorOnUi = onUiThread();
                               }));
        // The wait is for the error callback; the result callback must never fire when the job
        // throws.
        ASSERT_TRUE(waitFor([&] { return error != nullptr; }));
        const RuntimeError described = describeException(error);
        EXPECT_EQ(described.code, c.expected.code);
        EXPECT_EQ(described.text, c.expected.text);
        EXPECT_TRUE(errorOnUi);
        EXPECT_FALSE(done);
        EXPECT_FALSE(worker.isRunning());
    }
}

TEST(PageWorker, DestructionStopsTheJobWaitsForItAndDropsItsResult)
{
    // This signals that the job has started, so the worker is destroyed only while the job is
    // waiting.
    std::binary_semaphore started{0};
    std::atomic<bool> sawStop = false;
    std::atomic<bool> ended = false;
    bool delivered = false;
    {
        PageWorker worker;
        worker.run(
            [&](std::stop_token stop) {
                started.release();
                // Only a stop request ends this wait.
                std::mutex mutex;
                std::condition_variable_any wake;
                std::unique_lock lock(mutex);
                // The stop_token overload returns once a stop is requested, since the predicate
                // never becomes true.
                wake.wait(lock, stop, [] { return false; });
                sawStop = stop.stop_requested();
                ended = true;
                return 1;
            },
            [&](int) { delivered = true; }, [&](std::exception_ptr) { delivered = true; });
        // Leaving the block right after this destroys the worker while its job is still waiting.
        started.acquire();
    }
    // sawStop and ended are atomic because the job's thread writes them and this thread reads
    // them.
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(ended); // joined, not left running
    // Posted events are flushed, so any delivery queued by the job would run before the check.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}

} // namespace
} // namespace qorvane
