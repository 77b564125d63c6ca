#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "crawl/CrawlSettings.h"
#include "crawl/UrlQueue.h"
#include "directory/DirectoryHosts.h"
#include "directory/DirectoryRecords.h"
#include "directory/DirectoryTiming.h"

namespace qorvane {

class DirectoryTaskList;

/// One of the ten places a directory task runs in: slot s runs the task in row s of the task
/// list. A run has one page crawler, which walks the task's result pages and fills the company
/// queue, and four record parsers, which take company URLs from the queue, fetch and cut the
/// pages and append the records to the record list, counting 完成数量 and 进度 in the row.
///
/// The owner (the page or the command line) calls every member from one thread, which never
/// waits on the run's threads: waits and fetches end as soon as a run is asked to stop, and a
/// run let go is handed to the RunReaper, which joins its threads. Only the destructor waits
/// for that.
class DirectorySlot {
public:
    static constexpr int kParsers = 4;

    /// `number` is 1 to 10.
    DirectorySlot(int number, DirectoryTaskList& tasks, const DirectoryTiming& timing);
    ~DirectorySlot(); // halts, and waits until the reaper has joined the run's threads
    DirectorySlot(const DirectorySlot&) = delete;
    DirectorySlot& operator=(const DirectorySlot&) = delete;

    int number() const { return m_number; }
    std::size_t row() const { return static_cast<std::size_t>(m_number - 1); }

    /// Starts a run ("搜索中"): an earlier run is let go, the record list is emptied, the
    /// crawler and the first record parser start; they begin their work once the earlier
    /// run's threads are gone. The owner starts the other parsers with launchParser(), one
    /// per parserSpacing. Every fetch of the run follows `settings` (proxy, per-host limit).
    void start(const DirectoryHosts& hosts, const CrawlSettings& settings = {});
    /// Starts the next record parser. Returns whether another one is still to come.
    bool launchParser();
    /// Pause: the run's threads end at once, each record parser reporting "暂停".
    void pause();
    /// Stop: the run's threads end at once; the owner calls completeStop(ticket) after the
    /// grace period. Returns the ticket.
    std::uint64_t stop();
    /// Lets the stopped run go and writes "停止", unless a later start replaced that run or the
    /// stop was completed already.
    void completeStop(std::uint64_t ticket);
    /// Stop and complete at once (before an export of a running task).
    void stopNow();
    /// Program exit: every thread asked to end, the status left as it is; the run is let go.
    void halt();
    /// Lets go a run that was asked to end (pause, stop, exit) or has completed, with the
    /// status its parsers end with; a pending stop is completed. Used before the task rows
    /// move: no thread of a run let go writes to a row.
    void settle();

    /// The run has a stop pending that completeStop has not yet completed.
    bool stopPending() const { return m_pendingStop.has_value(); }
    /// The crawler has walked its pages (or ended), the queue is empty and no parser holds
    /// a company.
    bool drained() const;
    /// A run is under way: started and not asked to end.
    bool running() const;
    int parsersStarted() const;

    DirectoryRecords& records() { return m_records; }
    const DirectoryRecords& records() const { return m_records; }
    UrlQueue& queue() { return m_queue; }
    /// The company page a record parser fetched last.
    std::string lastFetchedUrl() const;

    /// Where the fetches of the current or last run went, when some failed for want of a
    /// connection and none came back: no network, or no proxy, rather than no data.
    struct Unreached {
        std::string url;   ///< of the last fetch that failed so
        std::string proxy; ///< empty when the fetches went directly
    };
    std::optional<Unreached> reachedNothing() const;
    /// reachedNothing() once it is plain: three fetches failed so, or the crawler has walked
    /// its pages and the queue is empty.
    std::optional<Unreached> cannotConnect() const;

    const DirectoryTiming& timing() const { return m_timing; }

private:
    struct Run;
    struct Reach;

    void crawler(Run& run);
    void recordParser(Run& run);
    void finishParser(Run& run);
    /// Asks the run's threads to end (stop flag set, waits and fetches woken).
    void requestEnd(bool pause);
    /// The status a record parser ends the run with: "暂停", "停止" or "完成".
    const char* endedStatus() const;
    /// Lets the current run go: its threads are asked to end and write nothing more to the
    /// row, the records or the status (`writeEndedStatus`: the status they would end with is
    /// written for them); the reaper joins them.
    void releaseRun(bool writeEndedStatus = false);

    const int m_number;
    DirectoryTaskList& m_tasks;
    const DirectoryTiming m_timing;

    /// Shared with the workers: non-zero asks them to end; the completing parser clears it.
    std::atomic<int> m_stopFlag{0};
    /// Non-zero makes ending record parsers report "暂停".
    std::atomic<int> m_pauseFlag{0};

    UrlQueue m_queue;
    DirectoryRecords m_records;
    mutable std::mutex m_lastUrlMutex;
    std::string m_lastUrl;

    std::unique_ptr<Run> m_run;
    /// What the fetches of the last run started came to; the run's threads write it.
    std::shared_ptr<Reach> m_reach;
    /// Ready once the last run handed to the reaper has been destroyed.
    std::shared_future<void> m_ended;
    std::uint64_t m_runCount = 0;
    std::optional<std::uint64_t> m_pendingStop; ///< the ticket of a stop not yet completed
};

} // namespace qorvane
