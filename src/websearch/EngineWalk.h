#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "crawl/FetchLimits.h"
#include "websearch/SearchEngines.h"
#include "websearch/WebPage.h"

namespace qorvane {

class FetchPolicy;
class HtmlXPath;
class PageFetcher;

/// Where one engine's walk stands.
enum class EngineState {
    Walking,     ///< 进行中
    ResultsDone, ///< 已到结果末页: every keyword walked to the end of its results
    Resting,     ///< 需要验证，暂停至 HH:MM: a verification page came, the engine rests
    GivenUp,     ///< 已停止：需要验证: three verification pages in a row
    Unreachable, ///< 无法连接: its last result page could not be fetched
};

/// One engine of a run, as the page and the command report it.
struct EngineLine {
    std::string name;
    std::size_t pages = 0;     ///< result pages walked
    std::size_t addresses = 0; ///< result addresses queued
    EngineState state = EngineState::Walking;
    std::chrono::system_clock::time_point restsUntil; ///< while Resting
};

/// "进行中", "已到结果末页", "需要验证，暂停至 14:05", "已停止：需要验证" or "无法连接".
std::string engineStateText(const EngineLine& line);
/// "百度：结果页 12，地址 95，进行中".
std::string engineLineText(const EngineLine& line);

/// What the fetches of a run came to.
struct FetchTally {
    std::size_t fetched = 0;     ///< a response arrived
    std::size_t unreachable = 0; ///< no connection to the host or the proxy
    std::size_t failed = 0;      ///< connected, but the fetch failed
    std::string lastFailure;     ///< libcurl's words for the last failure
    bool proxied = false;        ///< the last unreachable fetch went through the proxy
};

/// What a run has done: a line per walked engine, and its fetches.
struct RunReport {
    std::vector<EngineLine> engines;
    FetchTally fetches;

    /// Something was tried and nothing at all could be fetched: the network, a proxy that does
    /// not answer, not "no numbers".
    bool nothingReached() const
    {
        return fetches.fetched == 0 && fetches.unreachable + fetches.failed > 0;
    }
    /// "无法连接代理服务器 …" or "无法连接网站…", with libcurl's reason.
    std::string unreachableText(std::string_view proxy) const;
};

/// The engines of one run and what they have done, shared by the run's threads and read by its
/// owner. It also keeps each engine's rest after a verification page, so that no thread of the
/// run fetches from an engine while it rests, nor after it was given up.
class EngineBoard {
public:
    using Clock = std::chrono::steady_clock;

    explicit EngineBoard(const std::vector<EngineDefinition>& engines);

    std::size_t size() const { return m_hosts.size(); }

    void pageWalked(std::size_t engine, bool reached);
    void addressesQueued(std::size_t engine, std::size_t count);
    /// The engine rests `minutes` from now (a later rest already set stands); returns when it
    /// ends.
    Clock::time_point rest(std::size_t engine, int minutes);
    /// The end of the engine's rest, or nullopt when it does not rest.
    std::optional<Clock::time_point> restsUntil(std::size_t engine) const;
    void giveUp(std::size_t engine);
    /// The walk has ended by itself: "已到结果末页", unless it was given up or its last page
    /// could not be fetched.
    void finish(std::size_t engine);

    /// The engine whose redirect links `url` is on, or nullopt.
    std::optional<std::size_t> engineOf(std::string_view url) const;
    /// Whether an address may be fetched now: not while its engine rests, never once it was
    /// given up.
    enum class Gate { Open, Resting, Closed };
    Gate gate(std::string_view url) const;

    /// Counts the outcome of a fetch.
    void tally(const PageFetcher& fetcher);

    RunReport report() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_hosts;
    std::vector<EngineLine> m_lines;
    std::vector<std::optional<Clock::time_point>> m_rests;
    FetchTally m_fetches;
};

/// Whether a fetched page is one of `engine`'s verification pages: its address or its first
/// 64 KiB hold one of the engine's 验证 texts.
bool isVerificationPage(const WebPage& page, const EngineDefinition& engine);

/// The result addresses `results` selects on a result page, resolved against the page's
/// address, each once, in page order; at most a thousand.
std::vector<std::string> selectResults(const WebPage& page, const HtmlXPath& results);

/// Fetches `url` and, when the page is only a way on (a <meta http-equiv="refresh"> of a few
/// seconds at most), the page it leads to, at most a few times: engines' redirect links end
/// at their results this way. The page's address is where the last fetch ended.
WebPage fetchFollowingRefresh(PageFetcher& fetcher, const std::string& url, std::stop_token stop);

/// What trying an engine's first result page gave.
struct EngineTry {
    enum class Outcome { Results, NoResults, Verification, Unreachable, Failed } outcome;
    std::string url;                    ///< the request address
    std::string finalUrl;               ///< where the fetch ended
    std::vector<std::string> addresses; ///< the result addresses selected
    std::string failure;                ///< why the fetch failed
};

/// Fetches page 1 of `keyword` at `engine` and selects its result addresses (the classic rule
/// with `fragments`, else its XPath).
EngineTry tryEngine(const EngineDefinition& engine, std::string_view keyword,
                    const std::vector<std::string>& fragments, const FetchLimits& limits,
                    FetchPolicy* policy, std::stop_token stop = {});

/// The lines `qorvane engines test` and the dialog's 测试 show for a try.
std::vector<std::string> engineTryLines(const EngineTry& result);

} // namespace qorvane
