#include "directory/DirectorySlot.h"

#include <thread>
#include <vector>

#include "crawl/PageFetcher.h"
#include "crawl/RunReaper.h"
#include "crawl/StopAwareWait.h"
#include "directory/DirectoryParsers.h"
#include "directory/DirectoryQuery.h"
#include "directory/DirectoryTaskList.h"

namespace qorvane {

/// The result pages count 24 companies each, whatever the service shows.
constexpr long long kCompaniesPerPage = 24;
/// Result pages walked beyond those the reported count fills.
constexpr long long kExtraPages = 10;

/// Whether a run's fetches reach their servers. A run's own, so that a run let go writes to
/// it and not to the next run's.
struct DirectorySlot::Reach {
    std::atomic<long long> came{0};
    std::atomic<long long> unreached{0};
    mutable std::mutex mutex;
    Unreached last; ///< where the last unreachable fetch went, under mutex

    /// Counts a fetch that ended on its own (not stopped).
    void note(const PageFetcher& fetcher, const std::string& url, const FetchPolicy& policy)
    {
        if (fetcher.outcome() != FetchOutcome::Unreachable) {
            ++came;
            return;
        }
        {
            std::lock_guard lock(mutex);
            last = {url, fetcher.proxied() ? policy.settings().proxy : std::string()};
        }
        ++unreached;
    }
};

struct DirectorySlot::Run {
    Run(std::uint64_t i, const DirectoryHosts& h, const CrawlSettings& settings,
        std::shared_ptr<Reach> r)
        : id(i)
        , hosts(h)
        , policy(settings)
        , reach(std::move(r))
    {
    }
    ~Run();

    const std::uint64_t id;
    const DirectoryHosts hosts;
    FetchPolicy policy; ///< shared by every fetch of the run
    const std::shared_ptr<Reach> reach;
    std::stop_source stop;
    /// Serialises the crawler's reading of the row, its queue clearing and each link extraction.
    std::mutex crawlerLock;
    /// Serialises the parsers: taking a URL, appending a record, counting, the final status.
    std::mutex parserLock;
    std::atomic<bool> completed{false};   ///< 完成数量 reached 采集数量
    std::atomic<bool> crawlerDone{false}; ///< the crawler has ended
    int busy = 0; ///< parsers between taking a URL and appending its record, under parserLock
    /// Let go by its slot, under parserLock: its parsers no longer count, add records or
    /// write the status, which belong to the slot's next run or to the owner now.
    bool detached = false;
    /// Ready once the slot's previous run has ended; set by the crawler's thread, which
    /// waits for that before it clears the queue, and waited for by the parsers.
    std::shared_future<void> previous;
    std::atomic<bool> ready{false};
    std::jthread crawler;
    std::vector<std::jthread> parsers; ///< touched by the owner only
};

DirectorySlot::Run::~Run()
{
    stop.request_stop();
    // The crawler first: the parsers wait for it to find the previous run ended.
    if (crawler.joinable())
        crawler.join();
    for (auto& parser : parsers)
        parser.join();
}

DirectorySlot::DirectorySlot(int number, DirectoryTaskList& tasks, const DirectoryTiming& timing)
    : m_number(number)
    , m_tasks(tasks)
    , m_timing(timing)
{
}

DirectorySlot::~DirectorySlot()
{
    halt();
    // The run's threads use this slot: they must be gone before it is.
    if (m_ended.valid())
        m_ended.wait();
}

void DirectorySlot::start(const DirectoryHosts& hosts, const CrawlSettings& settings)
{
    PageFetcher::globalInit(); // before the first fetching thread
    releaseRun();
    m_pendingStop.reset();
    m_stopFlag = 0;
    m_pauseFlag = 0;
    m_tasks.setCell(row(), DirectoryTask::Status, kStatusSearching);
    m_records.clear();

    m_reach = std::make_shared<Reach>();
    m_run = std::make_unique<Run>(++m_runCount, hosts, settings, m_reach);
    Run& run = *m_run;
    run.previous = m_ended;
    run.crawler = std::jthread([this, &run] {
        // No thread of the previous run may take from or add to the queue once it is cleared.
        if (run.previous.valid())
            run.previous.wait();
        run.ready = true;
        run.ready.notify_all();
        crawler(run);
    });
    launchParser();
}

bool DirectorySlot::launchParser()
{
    if (!running() || m_run->parsers.size() >= kParsers)
        return false;
    Run& run = *m_run;
    run.parsers.emplace_back([this, &run] {
        run.ready.wait(false);
        recordParser(run);
    });
    return run.parsers.size() < kParsers;
}

void DirectorySlot::pause()
{
    requestEnd(true);
}

std::uint64_t DirectorySlot::stop()
{
    requestEnd(false);
    m_pendingStop = m_runCount;
    return m_runCount;
}

void DirectorySlot::completeStop(std::uint64_t ticket)
{
    if (!m_pendingStop || *m_pendingStop != ticket)
        return; // completed already, or a later start replaced the stopped run
    releaseRun();
    m_pendingStop.reset();
    m_tasks.setCell(row(), DirectoryTask::Status, kStatusStopped);
}

void DirectorySlot::stopNow()
{
    completeStop(stop());
}

void DirectorySlot::halt()
{
    m_stopFlag = 1;
    releaseRun();
}

void DirectorySlot::settle()
{
    if (m_pendingStop)
        completeStop(*m_pendingStop);
    else if (m_run && (m_run->stop.stop_requested() || m_run->completed))
        releaseRun(true);
}

bool DirectorySlot::drained() const
{
    if (!m_run)
        return true;
    std::lock_guard lock(m_run->parserLock);
    return m_run->crawlerDone && m_queue.empty() && m_run->busy == 0;
}

bool DirectorySlot::running() const
{
    return m_run && !m_run->stop.stop_requested() && !m_run->completed;
}

int DirectorySlot::parsersStarted() const
{
    return m_run ? static_cast<int>(m_run->parsers.size()) : 0;
}

std::string DirectorySlot::lastFetchedUrl() const
{
    std::lock_guard lock(m_lastUrlMutex);
    return m_lastUrl;
}

void DirectorySlot::requestEnd(bool pause)
{
    m_stopFlag = 1;
    m_pauseFlag = pause ? 1 : 0;
    if (m_run)
        m_run->stop.request_stop();
}

void DirectorySlot::releaseRun(bool writeEndedStatus)
{
    if (!m_run)
        return;
    {
        std::lock_guard lock(m_run->parserLock);
        m_run->detached = true;
        // Parsers still ending would write this; from now on they write nothing.
        if (writeEndedStatus)
            m_tasks.setCell(row(), DirectoryTask::Status, endedStatus());
    }
    m_run->stop.request_stop();
    m_ended = RunReaper::shared().hand(std::move(m_run));
}

void DirectorySlot::crawler(Run& run)
{
    using Clock = std::chrono::steady_clock;
    std::stop_token stop = run.stop.get_token();
    PageFetcher fetcher(m_timing.fetch, &run.policy);
    std::string url;
    long long donePages = 0;
    long long pages = 0;
    {
        std::lock_guard lock(run.crawlerLock);
        url = m_tasks.cell(row(), DirectoryTask::Url);
        m_queue.clear();
        donePages = counterValue(m_tasks.cell(row(), DirectoryTask::Done)) / kCompaniesPerPage;
        pages = counterValue(m_tasks.cell(row(), DirectoryTask::Collect)) / kCompaniesPerPage +
                kExtraPages;
    }
    const DirectorySite site = run.hosts.siteOfUrl(url);

    // Fetches a result page and, under the crawler lock, queues its company links unless the
    // page was too slow to come. Returns false when the run was asked to end.
    auto walk = [&](const std::string& pageUrl, bool checkCounters) {
        const auto t0 = Clock::now();
        std::string page = fetcher.fetch(wireUrl(pageUrl), stop);
        if (stop.stop_requested())
            return false;
        run.reach->note(fetcher, pageUrl, run.policy);
        std::lock_guard lock(run.crawlerLock);
        if (Clock::now() - t0 < m_timing.slowPage)
            extractCompanyLinks(site, directoryPageBytes(std::move(page)), run.hosts, m_queue);
        return !checkCounters || counterValue(m_tasks.cell(row(), DirectoryTask::Done)) <
                                     counterValue(m_tasks.cell(row(), DirectoryTask::Collect));
    };

    // Page 1 only while fewer than a page of records are counted; later pages on every start.
    bool go = donePages != 0 || walk(url, false);
    for (long long k = 1; go && k <= pages; ++k) {
        if (m_stopFlag || run.completed)
            break;
        go = walk(directoryPageUrl(url, site, static_cast<int>(k + 1)), true);
    }
    run.crawlerDone = true;
}

void DirectorySlot::recordParser(Run& run)
{
    std::stop_token stop = run.stop.get_token();
    PageFetcher fetcher(m_timing.fetch, &run.policy);
    bool tookOne = false;
    for (;;) {
        std::string url;
        {
            std::unique_lock lock(run.parserLock);
            bool end = false;
            while (m_queue.empty()) {
                lock.unlock();
                if (m_stopFlag || run.completed || stop.stop_requested()) {
                    end = true;
                    break;
                }
                waitFor(stop, tookOne ? m_timing.laterQueueWait : m_timing.firstQueueWait);
                lock.lock();
            }
            if (end || m_stopFlag)
                break;
            std::optional<std::string> taken = m_queue.takeFirst();
            if (!taken)
                continue;
            url = std::move(*taken);
            ++run.busy;
        }
        tookOne = true;
        std::string page = fetcher.fetch(wireUrl(url), stop);
        if (stop.stop_requested()) {
            // Cut short by a pause or stop: the page is not the company's, so no record.
            std::lock_guard lock(run.parserLock);
            --run.busy;
            break;
        }
        run.reach->note(fetcher, url, run.policy);
        {
            std::lock_guard lock(m_lastUrlMutex);
            m_lastUrl = url;
        }
        CompanyRecord record =
            parseCompanyPage(url, directoryPageBytes(std::move(page)), run.hosts);
        std::lock_guard lock(run.parserLock);
        --run.busy;
        // The count is a hard limit: once it is reached, a record fetched meanwhile is dropped.
        if (run.completed || run.detached)
            break;
        const auto count = m_tasks.countRecord(row(), m_records.size() + 1);
        if (count.counted)
            m_records.append(std::move(record));
        if (count.done >= count.collect) {
            m_stopFlag = 0;
            run.completed = true;
            break;
        }
    }
    finishParser(run);
}

std::optional<DirectorySlot::Unreached> DirectorySlot::reachedNothing() const
{
    if (!m_reach || m_reach->came > 0 || m_reach->unreached == 0)
        return std::nullopt;
    std::lock_guard lock(m_reach->mutex);
    return m_reach->last;
}

std::optional<DirectorySlot::Unreached> DirectorySlot::cannotConnect() const
{
    constexpr long long kEnough = 3;
    if (!m_reach || (m_reach->unreached < kEnough && !drained()))
        return std::nullopt;
    return reachedNothing();
}

void DirectorySlot::finishParser(Run& run)
{
    std::lock_guard lock(run.parserLock);
    if (!run.detached)
        m_tasks.setCell(row(), DirectoryTask::Status, endedStatus());
}

const char* DirectorySlot::endedStatus() const
{
    if (m_pauseFlag)
        return kStatusPaused;
    return m_stopFlag ? kStatusStopped : kStatusFinished;
}

} // namespace qorvane
