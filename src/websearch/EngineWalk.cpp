/*
 * Tracks each engine's progress through a web search and reads engines' result pages. EngineBoard
 * holds, under one mutex, a line per engine (name, pages, addresses, state), a rest deadline per
 * engine and the run's fetch counts. Search threads report to it through pageWalked,
 * addressesQueued, rest, giveUp, finish and tally, ask gate before fetching an address, and
 * report() copies it all for display. An engine is its index in the definitions given to the
 * constructor. tryEngine fetches one engine's first result page on its own, and engineTryLines
 * turns that try into lines of text.
 */
#include "websearch/EngineWalk.h"

#include <algorithm>
#include <ctime>
#include <unordered_set>

#include "crawl/HtmlTags.h"
#include "crawl/HtmlXPath.h"
#include "crawl/PageFetcher.h"
#include "crawl/UrlParts.h"
#include "websearch/LinkFilter.h"

namespace qorvane {
namespace {

/// How much of a page is looked at for a verification text.
constexpr std::size_t kVerificationBytes = 64 * 1024;
/// Result addresses taken from one result page; engines list ten to fifty.
constexpr std::size_t kMaxResultsPerPage = 1000;
/// Meta refreshes followed from one address.
constexpr int kMaxRefreshHops = 3;

// Local time as hours and minutes; the 8-byte buffer holds "23:59" and its terminator.
std::string clockText(std::chrono::system_clock::time_point at)
{
    const std::time_t time = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&time, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

} // namespace

std::string engineStateText(const EngineLine& line)
{
    switch (line.state) {
    case EngineState::Walking:
        return "进行中";
    case EngineState::ResultsDone:
        return "已到结果末页";
    case EngineState::Resting:
        return "需要验证，暂停至 " + clockText(line.restsUntil);
    case EngineState::GivenUp:
        return "已停止：需要验证";
    case EngineState::Unreachable:
        return "无法连接";
    }
    return {};
}

std::string engineLineText(const EngineLine& line)
{
    // For example "百度：结果页 3，地址 27，进行中".
    return line.name + "：结果页 " + std::to_string(line.pages) + "，地址 " +
           std::to_string(line.addresses) + "，" + engineStateText(line);
}

std::string RunReport::unreachableText(std::string_view proxy) const
{
    // The proxy is named only when the last unreachable fetch went through one and a proxy text
    // was passed.
    std::string text = fetches.proxied && !proxy.empty()
                           ? "无法连接代理服务器 " + std::string(proxy)
                           : std::string("无法连接网站");
    if (!fetches.lastFailure.empty())
        text += "（" + fetches.lastFailure + "）";
    return text + "：一个网页也没有取到，请检查网络和代理设置。";
}

EngineBoard::EngineBoard(const std::vector<EngineDefinition>& engines)
    : m_rests(engines.size())
{
    for (const EngineDefinition& engine : engines) {
        m_hosts.push_back(engine.host());
        EngineLine line;
        line.name = engine.name;
        m_lines.push_back(std::move(line));
    }
}

void EngineBoard::pageWalked(std::size_t engine, bool reached)
{
    std::lock_guard lock(m_mutex);
    EngineLine& line = m_lines[engine];
    if (reached)
        ++line.pages;
    // GivenUp is kept; any other state becomes Walking on a page reached and Unreachable on one
    // missed, so an engine can come back from Unreachable.
    if (line.state != EngineState::GivenUp)
        line.state = reached ? EngineState::Walking : EngineState::Unreachable;
}

void EngineBoard::addressesQueued(std::size_t engine, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    m_lines[engine].addresses += count;
}

EngineBoard::Clock::time_point EngineBoard::rest(std::size_t engine, int minutes)
{
    std::lock_guard lock(m_mutex);
    // A rest only ever lengthens: resting 10 minutes, then 5 minutes two minutes later, keeps the
    // first deadline, 8 minutes away; the deadline in force is returned.
    const Clock::time_point until = Clock::now() + std::chrono::minutes(minutes);
    std::optional<Clock::time_point>& rest = m_rests[engine];
    if (!rest || *rest < until)
        rest = until;
    EngineLine& line = m_lines[engine];
    if (line.state != EngineState::GivenUp) {
        line.state = EngineState::Resting;
        // The display time is the system clock now plus what is left of the Clock deadline, as
        // engineStateText shows it as a time of day.
        line.restsUntil =
            std::chrono::system_clock::now() +
            std::chrono::duration_cast<std::chrono::system_clock::duration>(*rest - Clock::now());
    }
    return *rest;
}

std::optional<EngineBoard::Clock::time_point> EngineBoard::restsUntil(std::size_t engine) const
{
    std::lock_guard lock(m_mutex);
    const std::optional<Clock::time_point>& rest = m_rests[engine];
    // A deadline already passed reads as no rest, though the slot is not cleared.
    if (rest && *rest > Clock::now())
        return rest;
    return std::nullopt;
}

void EngineBoard::giveUp(std::size_t engine)
{
    std::lock_guard lock(m_mutex);
    m_lines[engine].state = EngineState::GivenUp;
}

void EngineBoard::finish(std::size_t engine)
{
    std::lock_guard lock(m_mutex);
    EngineLine& line = m_lines[engine];
    // Only an engine still walking or resting ends as ResultsDone; GivenUp and Unreachable stay.
    if (line.state == EngineState::Walking || line.state == EngineState::Resting)
        line.state = EngineState::ResultsDone;
}

std::optional<std::size_t> EngineBoard::engineOf(std::string_view url) const
{
    if (m_hosts.empty())
        return std::nullopt; // a site task's run: no address is an engine's
    const std::optional<UrlParts> parts = splitUrl(url);
    if (!parts)
        return std::nullopt;
    // The address's host and port must equal a definition's host text exactly; if two engines
    // share a host, the first in order is taken.
    const std::string host = parts->hostAndPort();
    auto it = std::ranges::find(m_hosts, host);
    if (it == m_hosts.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - m_hosts.begin());
}

EngineBoard::Gate EngineBoard::gate(std::string_view url) const
{
    const std::optional<std::size_t> engine = engineOf(url);
    // Addresses on no engine's host, such as the result sites, are never held back.
    if (!engine)
        return Gate::Open;
    std::lock_guard lock(m_mutex);
    if (m_lines[*engine].state == EngineState::GivenUp)
        return Gate::Closed;
    const std::optional<Clock::time_point>& rest = m_rests[*engine];
    // Closed for an engine given up, Resting while its deadline lies ahead, otherwise Open.
    return rest && *rest > Clock::now() ? Gate::Resting : Gate::Open;
}

void EngineBoard::tally(const PageFetcher& fetcher)
{
    std::lock_guard lock(m_mutex);
    // Stopped fetches are not counted. lastFailure keeps the latest failure of either kind;
    // proxied is set only by an unreachable fetch.
    switch (fetcher.outcome()) {
    case FetchOutcome::Fetched:
        ++m_fetches.fetched;
        break;
    case FetchOutcome::Unreachable:
        ++m_fetches.unreachable;
        m_fetches.lastFailure = fetcher.failure();
        m_fetches.proxied = fetcher.proxied();
        break;
    case FetchOutcome::Failed:
        ++m_fetches.failed;
        m_fetches.lastFailure = fetcher.failure();
        break;
    case FetchOutcome::Stopped:
        break;
    }
}

RunReport EngineBoard::report() const
{
    std::lock_guard lock(m_mutex);
    // Copied under the lock so the caller reads one consistent state while the threads go on.
    RunReport report{m_lines, m_fetches};
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        // A rest that has run out shows as walking again.
        if (report.engines[i].state == EngineState::Resting &&
            (!m_rests[i] || *m_rests[i] <= Clock::now()))
            report.engines[i].state = EngineState::Walking;
    }
    return report;
}

bool isVerificationPage(const WebPage& page, const EngineDefinition& engine)
{
    // Only the first 64 KiB of the text is searched, but the page's whole address is, so a
    // verification text in the address also counts.
    const std::string_view head = std::string_view(page.text).substr(0, kVerificationBytes);
    return std::ranges::any_of(engine.verification, [&](const std::string& text) {
        return page.url.find(text) != std::string::npos || head.find(text) != std::string::npos;
    });
}

std::vector<std::string> selectResults(const WebPage& page, const HtmlXPath& results)
{
    std::vector<std::string> addresses;
    std::unordered_set<std::string> seen;
    // At most kMaxResultsPerPage texts are taken; an overlong text is skipped before and after
    // resolving, and a repeated address after resolving is dropped, keeping first-seen order.
    for (const std::string& text : results.select(page.text, kMaxResultsPerPage)) {
        if (text.size() > kMaxLinkLength)
            continue;
        std::string address = resolveLink(text, page.url);
        if (!address.empty() && address.size() <= kMaxLinkLength && seen.insert(address).second)
            addresses.push_back(std::move(address));
    }
    return addresses;
}

WebPage fetchFollowingRefresh(PageFetcher& fetcher, const std::string& url, std::stop_token stop)
{
    WebPage page = fetchWebPage(fetcher, url, stop);
    // At most three refreshes are followed; the walk ends on an empty page, no refresh, an
    // unresolvable target, one pointing at the page itself, or an overlong one.
    for (int hop = 0; hop < kMaxRefreshHops && !page.text.empty(); ++hop) {
        const std::string target = metaRefresh(page.text);
        if (target.empty())
            break;
        const std::string next = resolveLink(target, page.url);
        if (next.empty() || next == page.url || next.size() > kMaxLinkLength)
            break;
        WebPage followed = fetchWebPage(fetcher, next, stop);
        if (followed.text.empty() && fetcher.outcome() != FetchOutcome::Fetched)
            break; // the way on leads nowhere: the page itself is what there is
        page = std::move(followed);
    }
    return page;
}

EngineTry tryEngine(const EngineDefinition& engine, std::string_view keyword,
                    const std::vector<std::string>& fragments, const FetchLimits& limits,
                    FetchPolicy* policy, std::stop_token stop)
{
    // The try always asks for result page 1 of the keyword.
    EngineTry result{EngineTry::Outcome::Failed, engine.requestUrl(keyword, 1), {}, {}, {}};
    PageFetcher fetcher(limits, policy);
    const WebPage page = fetchWebPage(fetcher, result.url, stop);
    result.finalUrl = page.url;
    // Unreachable stays Unreachable; any other outcome but Fetched, Stopped included, counts as
    // Failed.
    if (fetcher.outcome() != FetchOutcome::Fetched) {
        result.outcome = fetcher.outcome() == FetchOutcome::Unreachable
                             ? EngineTry::Outcome::Unreachable
                             : EngineTry::Outcome::Failed;
        result.failure = fetcher.failure();
        return result;
    }
    if (isVerificationPage(page, engine)) {
        result.outcome = EngineTry::Outcome::Verification;
        return result;
    }
    // A classic engine keeps each link of the page that passes the engine filter built from the
    // fragments; any other uses its results expression, and one that fails to compile selects
    // nothing, so the try ends as NoResults.
    if (engine.classic()) {
        const LinkFilter filter = LinkFilter::forEngines(fragments, "", "");
        for (std::string& link : pageLinks(page)) {
            if (filter.passes(link))
                result.addresses.push_back(std::move(link));
        }
    } else if (std::optional<HtmlXPath> xpath = HtmlXPath::compile(engine.results)) {
        result.addresses = selectResults(page, *xpath);
    }
    result.outcome =
        result.addresses.empty() ? EngineTry::Outcome::NoResults : EngineTry::Outcome::Results;
    return result;
}

std::vector<std::string> engineTryLines(const EngineTry& result)
{
    std::vector<std::string> lines{"请求：" + result.url};
    // The final address is listed only when fetching ended somewhere other than the address
    // requested.
    if (!result.finalUrl.empty() && result.finalUrl != result.url)
        lines.push_back("最终地址：" + result.finalUrl);
    switch (result.outcome) {
    case EngineTry::Outcome::Results:
        lines.push_back("选出 " + std::to_string(result.addresses.size()) + " 个结果地址：");
        lines.insert(lines.end(), result.addresses.begin(), result.addresses.end());
        break;
    case EngineTry::Outcome::NoResults:
        lines.push_back("结果页取到了，但“结果”没有选出任何地址：搜索引擎可能改了页面，"
                        "请检查“结果”表达式。");
        break;
    case EngineTry::Outcome::Verification:
        lines.push_back("这是验证页：搜索引擎要求验证，请稍后再试或换用其他搜索引擎。");
        break;
    case EngineTry::Outcome::Unreachable:
        lines.push_back("无法连接：" + result.failure);
        break;
    case EngineTry::Outcome::Failed:
        lines.push_back("取结果页失败：" + result.failure);
        break;
    }
    return lines;
}

} // namespace qorvane
