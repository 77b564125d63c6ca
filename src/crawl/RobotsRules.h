#pragma once

#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

class PageFetcher;

/// The rules of a robots.txt that hold for every crawler: those of its "User-agent: *"
/// groups. A path is allowed unless the longest rule matching it is a Disallow; Allow wins a
/// tie. Patterns match from the start of the path and query, "*" stands for any run of
/// characters and a final "$" ends the path. An empty "Disallow:" forbids nothing.
///
/// Bounded against a hostile file: only its first 512 KiB are read, and at most kMaxRules
/// rules of at most kMaxPatternBytes each are kept.
class RobotsRules {
public:
    static constexpr std::size_t kMaxBytes = 512 * 1024;
    static constexpr std::size_t kMaxRules = 2000;
    static constexpr std::size_t kMaxPatternBytes = 2048;

    static RobotsRules parse(std::string_view text);

    /// `pathAndQuery` as it follows the host: "/a/b.html?x=1".
    bool allows(std::string_view pathAndQuery) const;
    std::size_t size() const { return m_rules.size(); }

private:
    struct Rule {
        std::string pattern;
        bool allow = false;
    };
    /// Longest first, Allow before Disallow of the same length: the first match decides.
    std::vector<Rule> m_rules;
};

/// The robots.txt of one site, read once: it judges the addresses of the site's own scheme,
/// host and port, and allows every other one.
class SiteRobots {
public:
    /// Reads the robots.txt of the site `siteUrl` is on with `fetcher`. A site without one
    /// (a failed fetch, an error page) allows everything, as does an address that cannot be
    /// taken apart.
    static SiteRobots read(std::string_view siteUrl, PageFetcher& fetcher, std::stop_token stop);
    SiteRobots(std::string origin, RobotsRules rules);

    bool allows(std::string_view url) const;

private:
    std::string m_origin;
    RobotsRules m_rules;
};

} // namespace qorvane
