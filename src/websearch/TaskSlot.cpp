#include "websearch/TaskSlot.h"

#include <algorithm>
#include <deque>
#include <thread>
#include <vector>

#include "crawl/PageFetcher.h"
#include "crawl/RunReaper.h"
#include "crawl/StopAwareWait.h"
#include "websearch/EngineQuery.h"
#include "websearch/LinkFilter.h"
#include "websearch/WebPage.h"
#include "websearch/WebText.h"

namespace qorvane {

struct TaskSlot::Run {
    Run(const SearchTask& t, const EngineHosts& h, const RecognitionRule& rule,
        const CrawlSettings& settings)
        : task(t)
        , hosts(h)
        , scanner(rule)
        , policy(settings)
    {
    }
    ~Run();

    const SearchTask task; // a copy: the row cannot change while the task runs
    const EngineHosts hosts;
    const NumberScanner scanner;
    FetchPolicy policy; ///< shared by every fetch of the run
    std::stop_source stop;
    std::vector<std::string> links; ///< the engine walks' link list, under the engine lock
    mutable std::mutex workersMutex;
    std::vector<std::jthread> workers;
    std::vector<std::jthread> producers;
    std::jthread launcher;
    /// Ready once the slot's previous run has ended: this run begins after it.
    std::shared_future<void> previous;
    bool begun = false; ///< begun by start(), the previous run having ended already
};

TaskSlot::Run::~Run()
{
    stop.request_stop();
    // The launcher first: once it has ended, the worker list no longer changes.
    if (launcher.joinable())
        launcher.join();
    for (auto& worker : workers)
        worker.join();
    for (auto& producer : producers)
        producer.join();
}

namespace {

/// Link passes of a walk: a depth of 1 or 2 follows no links itself.
int linkPasses(const std::string& depth)
{
    return std::max(0, wholeNumber(depth) - 2);
}

} // namespace

const char* statusText(SlotStatus status)
{
    switch (status) {
    case SlotStatus::Stopped:
        return "停止";
    case SlotStatus::Searching:
        return "搜索中";
    case SlotStatus::Stopping:
        return "停止中";
    case SlotStatus::Finished:
        return "完成";
    }
    return "";
}

TaskSlot::TaskSlot(int number, const CrawlTiming& timing)
    : m_number(number)
    , m_timing(timing)
{
}

TaskSlot::~TaskSlot()
{
    halt();
    // The run's threads use this slot: they must be gone before it is.
    if (m_ended.valid())
        m_ended.wait();
}

void TaskSlot::start(const SearchTask& task, const EngineHosts& hosts, const RecognitionRule& rule,
                     const CrawlSettings& settings)
{
    PageFetcher::globalInit(); // before the first fetching thread
    halt();                    // an earlier run ends; the reaper joins its threads
    setStatus(SlotStatus::Searching);

    m_run = std::make_unique<Run>(task, hosts, rule, settings);
    Run& run = *m_run;
    run.previous = m_ended;
    // The run's own threads start once no thread of the earlier run is left to share the
    // queue and the run state: here when it has ended already, else on the launcher.
    using namespace std::chrono_literals;
    if (!run.previous.valid() || run.previous.wait_for(0s) == std::future_status::ready)
        run.begun = beginRun(run);
    int count = std::clamp(wholeNumber(task.threads), 0, kMaxWorkers);
    run.launcher = std::jthread([this, &run, count] { launchWorkers(run, count); });
}

bool TaskSlot::beginRun(Run& run)
{
    m_queue.clear();
    {
        std::lock_guard lock(m_extractionLock);
        if (run.stop.stop_requested())
            return false; // stopped before it began
        m_busy = 0;
        m_runState = kRunning;
    }
    if (run.task.isGeneral()) {
        for (Engine engine : kEngines)
            run.producers.emplace_back([this, &run, engine] { engineWalk(run, engine); });
    } else {
        run.producers.emplace_back([this, &run] { siteCrawl(run); });
    }
    return true;
}

void TaskSlot::launchWorkers(Run& run, int count)
{
    if (!run.begun) {
        run.previous.wait();
        if (!beginRun(run))
            return;
    }
    std::stop_token stop = run.stop.get_token();
    if (!waitFor(stop, m_timing.producerStartWait))
        return;
    for (int i = 0; i < count; ++i) {
        {
            std::lock_guard lock(run.workersMutex);
            if (stop.stop_requested())
                return;
            run.workers.emplace_back([this, &run] { extractionWorker(run); });
        }
        if (!waitFor(stop, m_timing.workerStartWait))
            return;
    }
}

void TaskSlot::stop()
{
    halt();
    setStatus(SlotStatus::Stopping);
}

void TaskSlot::completeStop()
{
    setStatus(SlotStatus::Stopped);
}

void TaskSlot::halt()
{
    if (m_run)
        m_run->stop.request_stop();
    {
        // Under the lock, so that no worker adds a row once the stop has been made.
        std::lock_guard lock(m_extractionLock);
        m_runState = kStopped;
    }
    // Its threads end at once; they are joined on the reaper's thread, never on this one.
    if (m_run)
        m_ended = RunReaper::shared().hand(std::move(m_run));
}

bool TaskSlot::drained() const
{
    std::lock_guard lock(m_extractionLock);
    int state = m_runState.load();
    bool nothingMore = producersDone(state) || m_status.load() == SlotStatus::Finished;
    return nothingMore && m_queue.empty() && m_busy == 0;
}

std::size_t TaskSlot::startedWorkers() const
{
    if (!m_run)
        return 0;
    std::lock_guard lock(m_run->workersMutex);
    return m_run->workers.size();
}

bool TaskSlot::live(const Run& run) const
{
    return m_runState.load() != kStopped && !run.stop.stop_requested();
}

template <typename Links>
void TaskSlot::queueLinks(std::vector<std::string> found, const LinkFilter& filter, Links& links)
{
    for (std::string& link : found) {
        if (filter.passes(link) && m_queue.appendIfAbsent(link))
            links.push_back(std::move(link));
    }
}

void TaskSlot::engineWalk(Run& run, Engine engine)
{
    std::stop_token stop = run.stop.get_token();
    PageFetcher fetcher(m_timing.fetch, &run.policy);
    std::vector<std::string> keywords;
    int passes = 0;
    std::unique_ptr<LinkFilter> filter;
    {
        std::lock_guard lock(m_engineLock);
        keywords = fieldLines(run.task.keywords);
        passes = linkPasses(run.task.depth);
        filter = std::make_unique<LinkFilter>(LinkFilter::forEngines(
            run.hosts.domainFragments(), run.task.exclude, run.task.include));
    }
    const std::string& host = run.hosts.host(engine);

    for (const std::string& keyword : keywords) {
        for (int page = 1; page <= m_timing.resultPages; ++page) {
            if (!live(run))
                return;
            // Links are resolved before the lock is taken: that is the slow part.
            std::vector<std::string> found = pageLinks(
                fetchWebPage(fetcher, engineRequestUrl(engine, host, keyword, page), stop));
            // The link list only grows during a run, so a copy of it is its length at that moment.
            std::size_t copied = 0;
            {
                std::lock_guard lock(m_engineLock);
                queueLinks(std::move(found), *filter, run.links);
                copied = run.links.size();
            }
            for (int pass = 0; pass < passes; ++pass) {
                const std::size_t n = copied; // entries appended during the pass wait for the next
                for (std::size_t j = 0; j < n; ++j) {
                    std::string link;
                    {
                        std::lock_guard lock(m_engineLock);
                        if (!live(run))
                            return;
                        link = run.links[j];
                    }
                    if (!waitFor(stop, m_timing.linkWait))
                        return;
                    found = pageLinks(fetchWebPage(fetcher, link, stop));
                    std::lock_guard lock(m_engineLock);
                    queueLinks(std::move(found), *filter, run.links);
                    copied = run.links.size();
                }
            }
        }
    }
    std::lock_guard lock(m_engineLock);
    // A stopped slot stays stopped: the count only moves on from a running state.
    int state = m_runState.load();
    while (state != kStopped && !m_runState.compare_exchange_weak(state, state + 1)) {
    }
}

void TaskSlot::siteCrawl(Run& run)
{
    using Clock = std::chrono::steady_clock;
    std::stop_token stop = run.stop.get_token();
    PageFetcher fetcher(m_timing.fetch, &run.policy);
    std::vector<std::string> sites;
    for (const std::string& line : fieldLines(run.task.siteUrls)) {
        std::string site(trimBlanks(line));
        if (m_number == 5) // this slot has always taken every blank out of its addresses
            std::erase_if(site, [](char c) { return c == ' ' || c == '\t'; });
        sites.push_back(std::move(site));
    }
    const bool siteOnly = !run.task.keywords.empty();
    const int passes = linkPasses(run.task.depth);
    std::deque<std::string> links;

    auto fetchAndQueue = [&](const std::string& url, const LinkFilter& filter) {
        auto started = Clock::now();
        WebPage page = fetchWebPage(fetcher, url, stop);
        // A page that took longer than the deadline to arrive gives no links.
        if (Clock::now() - started > m_timing.siteLinkDeadline)
            return;
        queueLinks(pageLinks(page), filter, links);
    };

    for (const std::string& site : sites) {
        if (!live(run))
            return;
        LinkFilter filter = LinkFilter::forSite(siteOnly ? siteDomain(site) : std::string(),
                                                run.task.exclude, run.task.include);
        if (siteOnly && run.policy.settings().obeyRobots) {
            // Read once a site: what it disallows is neither fetched nor queued.
            SiteRobots robots = SiteRobots::read(site, fetcher, stop);
            if (!robots.allows(site))
                continue;
            filter.setRobots(std::move(robots));
        }
        // The site's own page is searched for numbers like the pages it links to.
        if (site.size() <= kMaxLinkLength)
            m_queue.appendIfAbsent(site);
        fetchAndQueue(site, filter);
        for (int pass = 0; pass < passes; ++pass) {
            const std::size_t n = links.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (!live(run))
                    return;
                std::string link = std::move(links.front());
                links.pop_front();
                if (!waitFor(stop, m_timing.linkWait))
                    return;
                fetchAndQueue(link, filter);
            }
        }
    }
    int state = m_runState.load();
    while (state != kStopped && !m_runState.compare_exchange_weak(state, kCrawlDone)) {
    }
}

void TaskSlot::extractionWorker(Run& run)
{
    std::stop_token stop = run.stop.get_token();
    PageFetcher fetcher(m_timing.fetch, &run.policy);
    const bool lastSlot = m_number == 10;
    for (;;) {
        int state = m_runState.load();
        if (state == kStopped || stop.stop_requested())
            return;
        if (!producersDone(state) && m_queue.empty()) {
            waitFor(stop, m_timing.queueEmptyWait);
            continue;
        }

        std::string url;
        {
            std::unique_lock lock(m_extractionLock);
            state = m_runState.load();
            if (state == kStopped || stop.stop_requested())
                return;
            std::optional<std::string> first = m_queue.takeFirst();
            if (!first) {
                // A task ends once its walks or crawl are done, its queue drained and no worker
                // is still fetching: every queued address is searched, and no row comes after
                // the status says "完成".
                if (producersDone(state) && m_busy == 0) {
                    finishLocked(run);
                    lock.unlock();
                    notify();
                    return;
                }
                lock.unlock();
                waitFor(stop, lastSlot ? m_timing.lastSlotLockedWait : m_timing.queueLockedWait);
                continue;
            }
            url = std::move(*first);
            ++m_busy;
        }
        if (!lastSlot)
            waitFor(stop, m_timing.fetchPause);
        const WebPage page = fetchWebPage(fetcher, url, stop);
        std::vector<std::string> numbers;
        run.scanner.forEach(page.text,
                            [&](std::string_view number) { numbers.emplace_back(number); });
        // One address for all the page's rows, however many numbers it holds.
        auto shared = std::make_shared<const std::string>(std::move(url));

        bool finished = false;
        {
            std::lock_guard lock(m_extractionLock);
            if (m_runState.load() != kStopped && !stop.stop_requested())
                m_results.appendPage(numbers, std::move(shared));
            --m_busy;
            if (producersDone(m_runState.load()) && m_busy == 0 && m_queue.empty()) {
                finishLocked(run);
                finished = true;
            }
        }
        if (finished) {
            notify();
            return;
        }
    }
}

void TaskSlot::finishLocked(Run& run)
{
    m_runState = kStopped;
    m_status = SlotStatus::Finished;
    run.stop.request_stop(); // the other workers and the launcher end at once
}

void TaskSlot::setStatus(SlotStatus status)
{
    m_status = status;
    notify();
}

bool TaskSlot::changeStatus(SlotStatus from, SlotStatus to)
{
    return m_status.compare_exchange_strong(from, to);
}

void TaskSlot::notify()
{
    if (m_listener)
        m_listener();
}

} // namespace qorvane
