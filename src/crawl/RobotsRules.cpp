/*
 * Parses robots.txt text into a sorted list of Allow and Disallow patterns and judges paths
 * against it. parse keeps only the rules of groups naming "*" and sorts them so that allows can
 * return on the first match; matches does the wildcard test. SiteRobots pairs one such list with
 * the origin it came from.
 */
#include "crawl/RobotsRules.h"

#include <algorithm>

#include "crawl/PageFetcher.h"
#include "crawl/UrlParts.h"

namespace qorvane {
namespace {

std::string_view trimmed(std::string_view text)
{
    // '\r' is trimmed too, so files with CRLF line ends read like LF ones.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lower)
{
    // Only text is lowered, and the lengths must also agree, so "User-Agent" matches "user-agent"
    // but "User-agents" does not.
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

/// Whether `pattern` matches `path` from its start. The pieces between the stars are placed
/// leftmost one after the other, which finds a match whenever there is one.
bool matches(std::string_view pattern, std::string_view path)
{
    const bool anchored = !pattern.empty() && pattern.back() == '$';
    if (anchored)
        pattern.remove_suffix(1);
    std::size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return anchored ? path == pattern : path.starts_with(pattern);
    if (!path.starts_with(pattern.substr(0, star)))
        return false;
    // at is where the next piece may begin. Example: "/a*b*c" on "/axbyc": the prefix "/a" matches
    // and at=2, "b" is found at 3 so at=4, and the last piece "c" is found at 5.
    std::size_t at = star;
    pattern.remove_prefix(star + 1);
    while ((star = pattern.find('*')) != std::string_view::npos) {
        const std::string_view piece = pattern.substr(0, star);
        pattern.remove_prefix(star + 1);
        if (piece.empty())
            continue;
        const std::size_t found = path.find(piece, at);
        if (found == std::string_view::npos)
            return false;
        at = found + piece.size();
    }
    // The last piece: anywhere after the others, or at the very end when anchored.
    if (anchored)
        return path.size() >= at + pattern.size() && path.ends_with(pattern);
    return path.find(pattern, at) != std::string_view::npos;
}

} // namespace

RobotsRules RobotsRules::parse(std::string_view text)
{
    // The cut comes before the BOM check, so the mark is still seen on an oversized file.
    text = text.substr(0, kMaxBytes);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    RobotsRules robots;
    bool forEveryone = false; // the current group names "*"
    bool inRules = false;     // the current group's agent lines are over
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = line.substr(0, line.find('#'));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (equalsIgnoringCase(key, "user-agent")) {
            // Agent lines in a row form one group, and only one after a rule line starts another,
            // so "User-agent: x" then "User-agent: *" share their rules with everyone.
            if (inRules) { // a new group begins
                forEveryone = false;
                inRules = false;
            }
            forEveryone = forEveryone || value == "*";
            continue;
        }
        const bool allow = equalsIgnoringCase(key, "allow");
        if (!allow && !equalsIgnoringCase(key, "disallow"))
            continue; // sitemaps, crawl delays and the like
        // Set for dropped rules too, so another agent's group still closes when its rules begin.
        inRules = true;
        // Rules past kMaxRules or longer than kMaxPatternBytes are dropped silently, and parsing
        // goes on.
        if (!forEveryone || value.empty() || value.size() > kMaxPatternBytes ||
            robots.m_rules.size() >= kMaxRules)
            continue;
        std::string pattern(value);
        // "private" becomes "/private", and the added byte counts in the length the sort uses.
        if (pattern.front() != '/' && pattern.front() != '*')
            pattern.insert(0, 1, '/');
        robots.m_rules.push_back({std::move(pattern), allow});
    }
    // Stable, so rules of the same length and kind keep their file order. Example: "Disallow: /a"
    // and "Allow: /a/b" on "/a/b/c": the longer Allow sorts first and wins.
    std::stable_sort(robots.m_rules.begin(), robots.m_rules.end(),
                     [](const Rule& a, const Rule& b) {
                         if (a.pattern.size() != b.pattern.size())
                             return a.pattern.size() > b.pattern.size();
                         return a.allow && !b.allow;
                     });
    return robots;
}

bool RobotsRules::allows(std::string_view pathAndQuery) const
{
    // The robots file itself is never refused, whatever the rules say.
    if (pathAndQuery == "/robots.txt")
        return true;
    for (const Rule& rule : m_rules) {
        if (matches(rule.pattern, pathAndQuery))
            return rule.allow;
    }
    return true;
}

SiteRobots::SiteRobots(std::string origin, RobotsRules rules)
    : m_origin(std::move(origin))
    , m_rules(std::move(rules))
{
}

SiteRobots SiteRobots::read(std::string_view siteUrl, PageFetcher& fetcher, std::stop_token stop)
{
    std::optional<UrlParts> site = splitUrl(siteUrl);
    if (!site)
        return SiteRobots({}, {});
    // The port is written out, so the fetch goes to the same origin that the rules are later
    // judged by.
    std::string address = site->scheme + "://" + site->host + ":" + site->port + "/robots.txt";
    return SiteRobots(site->origin(), RobotsRules::parse(fetcher.fetch(address, stop)));
}

bool SiteRobots::allows(std::string_view url) const
{
    if (m_origin.empty())
        return true;
    std::optional<UrlParts> parts = splitUrl(url);
    // Another scheme, host or port is another origin, and it is let through unjudged.
    if (!parts || parts->origin() != m_origin)
        return true;
    return m_rules.allows(parts->pathAndQuery);
}

} // namespace qorvane
