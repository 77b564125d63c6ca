#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "crawl/CrawlSettings.h"
#include "crawl/UrlQueue.h"
#include "numbers/NumberScanner.h"
#include "websearch/CrawlTiming.h"
#include "websearch/EngineHosts.h"
#include "websearch/EngineWalk.h"
#include "websearch/SearchEngines.h"
#include "websearch/SearchResults.h"
#include "websearch/SearchTask.h"

namespace qorvane {

class LinkFilter;

/// Where a slot's run stands, as its task row shows it.
enum class SlotStatus {
    Stopped,   ///< "停止"
    Searching, ///< "搜索中"
    Stopping,  ///< "停止中": stopped by hand, the page's timer shows "停止" later
    Finished,  ///< "完成": the run has ended by itself
};

/// The status text of the task row.
const char* statusText(SlotStatus status);

/// One of the ten places a search task runs in: its producers (a walk per enabled engine, or one
/// site crawl) fill the URL queue, and 1 to 99 extraction workers take addresses from it, fetch
/// the pages and append the numbers found to the result list.
///
/// The owner (the page, or the command line) calls start, stop, completeStop, halt and the
/// destructor from one thread, which never waits on the run's threads: they share a stop
/// source, so stopping wakes every wait and ends every fetch at once, and an ended run is
/// handed to the RunReaper, which joins them. Only the destructor waits for that.
class TaskSlot {
public:
    /// Told after every status change, on whichever thread made it; it should read status()
    /// again rather than trust the order in which calls arrive.
    using Listener = std::function<void()>;

    /// Run states shared by the owner and the threads.
    static constexpr int kStopped = 0;
    static constexpr int kRunning = 1;
    static constexpr int kWalksDone = 5;  ///< every engine walk has ended
    static constexpr int kCrawlDone = 10; ///< the site crawl has visited every site
    /// The walks or the crawl have ended: nothing more will be queued.
    static bool producersDone(int state) { return state == kWalksDone || state == kCrawlDone; }
    static constexpr int kMaxWorkers = 99;

    /// `number` is 1 to 10: slot 10 waits less when its queue is empty and does not pause
    /// before a fetch; slot 5 removes every blank from its site addresses.
    TaskSlot(int number, const CrawlTiming& timing);
    ~TaskSlot(); // stops, and waits until the reaper has joined the run's threads
    TaskSlot(const TaskSlot&) = delete;
    TaskSlot& operator=(const TaskSlot&) = delete;

    int number() const { return m_number; }
    const CrawlTiming& timing() const { return m_timing; }
    /// Set before the first start.
    void setListener(Listener listener) { m_listener = std::move(listener); }

    /// Starts `task` ("搜索中"). An earlier run is ended, and the new one begins once its
    /// threads are gone, without waiting here; the result list keeps its rows, and new rows
    /// are numbered after them. The workers start one after another, the waits between them
    /// spent on a launcher thread. A general task walks the engines of `engines` that are
    /// enabled and usable, in their order. Pages are searched for the numbers `rule`
    /// recognises; every fetch of the run follows `settings` (proxy, per-host limit,
    /// robots.txt of site tasks).
    void start(const SearchTask& task, const EngineList& engines,
               const RecognitionRule& rule = RecognitionRule::classic(),
               const CrawlSettings& settings = {});
    /// The four engines of 2012 on `hosts`, as a settings file without engines.ini names them.
    void start(const SearchTask& task, const EngineHosts& hosts,
               const RecognitionRule& rule = RecognitionRule::classic(),
               const CrawlSettings& settings = {});
    /// Stop by hand: run state 0, "停止中", every thread asked to end; does not block.
    void stop();
    /// Completes a stop by hand: "停止".
    void completeStop();
    /// Program exit: run state 0 and every thread asked to end, the status left as it is. The
    /// run goes to the reaper.
    void halt();

    SlotStatus status() const { return m_status.load(); }
    int runState() const { return m_runState.load(); }
    /// The producers are done, the queue is empty and no worker is fetching.
    bool drained() const;
    std::size_t queued() const { return m_queue.size(); }
    /// Extraction workers started by the current run so far.
    std::size_t startedWorkers() const;

    /// What the current run, or the last one, has done: a line per walked engine and its
    /// fetches. Empty before the first start.
    RunReport report() const;

    SearchResults& results() { return m_results; }
    const SearchResults& results() const { return m_results; }

private:
    struct Run;

    void engineWalk(Run& run, std::size_t engine);
    /// Waits out the engine's rest and the least time between its result pages; false when
    /// the run was stopped meanwhile.
    bool waitForEngine(Run& run, std::size_t engine,
                       std::chrono::steady_clock::time_point lastPage);
    /// One walk has ended: the last one moves the run state on.
    void walkEnded(Run& run);
    void siteCrawl(Run& run);
    void extractionWorker(Run& run);
    void launchWorkers(Run& run, int count);
    /// Resets the queue and the run state for `run` and starts its producers; false when it
    /// was stopped before. Called once no thread of an earlier run is left.
    bool beginRun(Run& run);

    bool live(const Run& run) const;
    /// Appends the links `found` on a page that pass `filter` to the queue and, when newly
    /// queued, to `links`.
    template <typename Links>
    std::size_t queueLinks(std::vector<std::string> found, const LinkFilter& filter, Links& links);
    /// Ends the run by itself; called under the extraction lock.
    void finishLocked(Run& run);
    void setStatus(SlotStatus status);
    bool changeStatus(SlotStatus from, SlotStatus to);
    void notify();

    const int m_number;
    const CrawlTiming m_timing;
    Listener m_listener;

    std::atomic<int> m_runState{kStopped};
    std::atomic<SlotStatus> m_status{SlotStatus::Stopped};
    /// Serialises the engine walks: the shared link list and the link extraction.
    std::mutex m_engineLock;
    /// Serialises the extraction workers: taking an address, adding rows, finishing.
    mutable std::mutex m_extractionLock;
    std::size_t m_busy = 0; ///< workers between taking an address and adding its rows

    UrlQueue m_queue;
    SearchResults m_results;
    std::unique_ptr<Run> m_run;
    /// The current run's, or the last one's: shown after the run has gone to the reaper.
    std::shared_ptr<const EngineBoard> m_board;
    /// Ready once the last run handed to the reaper has been destroyed.
    std::shared_future<void> m_ended;
};

} // namespace qorvane
