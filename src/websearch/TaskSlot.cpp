#include "websearch/TaskSlot.h"

#include <algorithm>
#include <deque>
#include <thread>
#include <unordered_set>
#include <vector>

#include "crawl/HtmlXPath.h"
#include "crawl/PageFetcher.h"
#include "crawl/RunReaper.h"
#include "crawl/StopAwareWait.h"
#include "websearch/LinkFilter.h"
#include "websearch/WebPage.h"
#include "websearch/WebText.h"

namespace qorvane {

struct TaskSlot::Run {
    Run(const SearchTask& t, const EngineList& engineList, const RecognitionRule& rule,
        const CrawlSettings& settings)
        : task(t)
        , engines(engineList.walked())
        , fragments(engineList.domainFragments())
        , scanner(rule)
        , policy(settings)
        , board(std::make_shared<EngineBoard>(engines))
    {
    }
    ~Run();

    const SearchTask task; // a copy: the row cannot change while the task runs
    const std::vector<EngineDefinition> engines; ///< walked, in order
    const std::vector<std::string> fragments;    ///< what the classic rule keeps out
    const NumberScanner scanner;
    FetchPolicy policy; ///< shared by every fetch of the run
    const std::shared_ptr<EngineBoard> board;
    std::stop_source stop;
    std::vector<std::string> links; ///< the engine walks' link list, under the engine lock
    std::atomic<std::size_t> walksLeft{0};
    /// Engines' addresses put back once because their engine rested or asked for verification.
    std::unordered_set<std::string> putBack; ///< under the extraction lock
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
    start(task, EngineList{classicEngines(hosts), {}}, rule, settings);
}

void TaskSlot::start(const SearchTask& task, const EngineList& engines, const RecognitionRule& rule,
                     const CrawlSettings& settings)
{
    PageFetcher::globalInit(); // before the first fetching thread
    initHtmlParser();
    halt(); // an earlier run ends; the reaper joins its threads
    setStatus(SlotStatus::Searching);

    m_run = std::make_unique<Run>(task, engines, rule, settings);
    m_board = m_run->board;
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
        run.walksLeft = run.engines.size();
        if (run.engines.empty()) {
            int state = kRunning; // nothing to walk: nothing more will be queued
            m_runState.compare_exchange_strong(state, kWalksDone);
        }
        for (std::size_t engine = 0; engine < run.engines.size(); ++engine)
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

RunReport TaskSlot::report() const
{
    return m_board ? m_board->report() : RunReport{};
}

bool TaskSlot::live(const Run& run) const
{
    return m_runState.load() != kStopped && !run.stop.stop_requested();
}

template <typename Links>
std::size_t TaskSlot::queueLinks(std::vector<std::string> found, const LinkFilter& filter,
                                 Links& links)
{
    std::size_t queued = 0;
    for (std::string& link : found) {
        if (filter.passes(link) && m_queue.appendIfAbsent(link)) {
            links.push_back(std::move(link));
            ++queued;
        }
    }
    return queued;
}

bool TaskSlot::waitForEngine(Run& run, std::size_t engine,
                             std::chrono::steady_clock::time_point lastPage)
{
    using Clock = std::chrono::steady_clock;
    std::stop_token stop = run.stop.get_token();
    const auto interval = std::chrono::seconds(run.engines[engine].intervalSeconds);
    for (;;) {
        if (!live(run))
            return false;
        // Nothing is fetched from an engine while it rests, whoever made it rest.
        if (std::optional<Clock::time_point> rest = run.board->restsUntil(engine)) {
            if (!waitFor(stop, std::chrono::duration_cast<std::chrono::milliseconds>(
                                   *rest - Clock::now() + std::chrono::milliseconds(1))))
                return false;
            continue;
        }
        if (lastPage != Clock::time_point{} && Clock::now() < lastPage + interval) {
            if (!waitFor(stop, std::chrono::duration_cast<std::chrono::milliseconds>(
                                   lastPage + interval - Clock::now())))
                return false;
            continue; // a worker may have made it rest meanwhile
        }
        return true;
    }
}

void TaskSlot::engineWalk(Run& run, std::size_t index)
{
    using Clock = std::chrono::steady_clock;
    std::stop_token stop = run.stop.get_token();
    const EngineDefinition& engine = run.engines[index];
    EngineBoard& board = *run.board;
    PageFetcher fetcher(m_timing.fetch, &run.policy);
    std::vector<std::string> keywords;
    int passes = 0;
    std::unique_ptr<LinkFilter> filter;
    {
        std::lock_guard lock(m_engineLock);
        keywords = fieldLines(run.task.keywords);
        passes = linkPasses(run.task.depth);
        filter = std::make_unique<LinkFilter>(
            LinkFilter::forEngines(run.fragments, run.task.exclude, run.task.include));
    }
    // The expression chose the results: only the task's own groups still apply to them.
    const LinkFilter chosen = LinkFilter::forSite({}, run.task.exclude, run.task.include);
    std::optional<HtmlXPath> results;
    if (!engine.classic())
        results = HtmlXPath::compile(engine.results); // checked when the file was read
    const int pages = std::min(engine.maxPages, m_timing.resultPages);
    int verifications = 0; // in a row
    Clock::time_point lastPage{};

    for (const std::string& keyword : keywords) {
        std::unordered_set<std::string> selected; // this keyword's result addresses so far
        for (int page = 1; page <= pages; ++page) {
            if (!waitForEngine(run, index, lastPage))
                return;
            const WebPage resultPage =
                fetchWebPage(fetcher, engine.requestUrl(keyword, page), stop);
            lastPage = Clock::now();
            board.tally(fetcher);
            if (fetcher.outcome() == FetchOutcome::Stopped)
                return;
            if (fetcher.outcome() == FetchOutcome::Fetched &&
                isVerificationPage(resultPage, engine)) {
                if (++verifications >= 3) {
                    board.giveUp(index);
                    walkEnded(run);
                    return;
                }
                board.rest(index, engine.pauseMinutes);
                --page; // the same page once the rest is over
                continue;
            }
            verifications = 0;
            board.pageWalked(index, fetcher.outcome() == FetchOutcome::Fetched);

            std::vector<std::string> found;
            const LinkFilter* use = filter.get();
            if (engine.classic()) {
                // Links are resolved before the lock is taken: that is the slow part.
                found = pageLinks(resultPage);
            } else {
                for (std::string& address : selectResults(resultPage, *results)) {
                    if (selected.insert(address).second)
                        found.push_back(std::move(address));
                }
                // A page that brings nothing new is past the end of the results (or could
                // not be fetched): the next keyword.
                if (found.empty())
                    break;
                use = &chosen;
            }
            // The link list only grows during a run, so a copy of it is its length at that moment.
            std::size_t copied = 0;
            std::size_t queued = 0;
            {
                std::lock_guard lock(m_engineLock);
                queued = queueLinks(std::move(found), *use, run.links);
                copied = run.links.size();
            }
            board.addressesQueued(index, queued);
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
                    if (board.gate(link) != EngineBoard::Gate::Open)
                        continue; // its engine rests: a later pass comes back to it
                    WebPage linked = fetchWebPage(fetcher, link, stop);
                    board.tally(fetcher);
                    found = pageLinks(linked);
                    std::lock_guard lock(m_engineLock);
                    queueLinks(std::move(found), *filter, run.links);
                    copied = run.links.size();
                }
            }
        }
    }
    board.finish(index);
    walkEnded(run);
}

void TaskSlot::walkEnded(Run& run)
{
    std::lock_guard lock(m_engineLock);
    if (--run.walksLeft > 0)
        return;
    // A stopped slot stays stopped: the state only moves on from a running one.
    int state = kRunning;
    m_runState.compare_exchange_strong(state, kWalksDone);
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
        run.board->tally(fetcher);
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
            // An engine's own address (a redirect to a result) waits while its engine rests,
            // and is dropped once the engine was given up.
            const EngineBoard::Gate gate = run.board->gate(url);
            if (gate == EngineBoard::Gate::Closed)
                continue;
            if (gate == EngineBoard::Gate::Resting) {
                m_queue.appendIfAbsent(std::move(url));
                lock.unlock();
                waitFor(stop, lastSlot ? m_timing.lastSlotLockedWait : m_timing.queueLockedWait);
                continue;
            }
            ++m_busy;
        }
        if (!lastSlot)
            waitFor(stop, m_timing.fetchPause);
        WebPage page = fetchFollowingRefresh(fetcher, url, stop);
        run.board->tally(fetcher);
        // A redirect of an engine that lands on its verification page: the engine rests, and
        // the address is tried once more after the rest.
        if (const std::optional<std::size_t> engine = run.board->engineOf(url);
            engine && fetcher.outcome() == FetchOutcome::Fetched &&
            isVerificationPage(page, run.engines[*engine])) {
            run.board->rest(*engine, run.engines[*engine].pauseMinutes);
            std::lock_guard lock(m_extractionLock);
            --m_busy;
            if (run.putBack.insert(url).second)
                m_queue.appendIfAbsent(url);
            continue;
        }
        std::vector<std::string> numbers;
        run.scanner.forEach(page.text,
                            [&](std::string_view number) { numbers.emplace_back(number); });
        // One address for all the page's rows, however many numbers it holds: where the page
        // came from after its redirects.
        auto shared = std::make_shared<const std::string>(std::move(page.url));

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
