#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crawl/RobotsRules.h"

namespace qorvane {

/// Decides which found links a walk queues. Every test is a case-sensitive substring test.
class LinkFilter {
public:
    /// Engine walks: no link holding one of the engines' domain fragments.
    static LinkFilter forEngines(std::vector<std::string> engineFragments, std::string_view exclude,
                                 std::string_view include);
    /// Site crawls: with a non-empty domain, only links holding it.
    static LinkFilter forSite(std::string domain, std::string_view exclude,
                              std::string_view include);

    /// Site crawls that obey robots.txt: links the site's robots.txt disallows do not pass.
    void setRobots(SiteRobots robots);

    /// `exclude` and `include` are the task's multi-line fields, one character group a line.
    bool passes(std::string_view link) const;

private:
    LinkFilter(std::string_view exclude, std::string_view include);

    std::vector<std::string> m_forbidden; ///< engine fragments
    std::string m_domain;                 ///< required when not empty
    std::vector<std::string> m_exclude;
    std::vector<std::string> m_include;
    std::shared_ptr<const SiteRobots> m_robots;
};

} // namespace qorvane
