/*
 * Filters the links a walk finds. A filter comes from forEngines or forSite, which fill the shared
 * exclude and include lists from multi-line fields and then add either forbidden engine fragments
 * or a required domain. setRobots can attach robots rules afterwards. passes applies the tests in
 * a fixed order, and the first failing test rejects the link.
 */
#include "websearch/LinkFilter.h"

#include <algorithm>

#include "websearch/WebText.h"

namespace qorvane {
namespace {

bool containsAny(std::string_view link, const std::vector<std::string>& groups)
{
    return std::any_of(groups.begin(), groups.end(), [&](const std::string& g) {
        // An empty group matches every link, because find of an empty string returns 0.
        return link.find(g) != std::string_view::npos;
    });
}

} // namespace

LinkFilter::LinkFilter(std::string_view exclude, std::string_view include)
    : m_exclude(fieldLines(exclude))
    , m_include(fieldLines(include))
{
}

LinkFilter LinkFilter::forEngines(std::vector<std::string> engineFragments,
                                  std::string_view exclude, std::string_view include)
{
    LinkFilter filter(exclude, include);
    std::erase(engineFragments, std::string()); // an empty fragment would forbid every link
    filter.m_forbidden = std::move(engineFragments);
    return filter;
}

LinkFilter LinkFilter::forSite(std::string domain, std::string_view exclude,
                               std::string_view include)
{
    LinkFilter filter(exclude, include);
    filter.m_domain = std::move(domain);
    return filter;
}

void LinkFilter::setRobots(SiteRobots robots)
{
    // The rules are held behind a shared pointer to const, so copies of the filter share one rule
    // set.
    m_robots = std::make_shared<const SiteRobots>(std::move(robots));
}

bool LinkFilter::passes(std::string_view link) const
{
    if (containsAny(link, m_forbidden))
        return false;
    // The domain is a plain substring test, not a host comparison; the link passes if the domain
    // text appears anywhere in it.
    if (!m_domain.empty() && link.find(m_domain) == std::string_view::npos)
        return false;
    if (containsAny(link, m_exclude))
        return false;
    // An empty include list lets every link through this test. A non-empty one needs at least one
    // of its groups to be present.
    if (!m_include.empty() && !containsAny(link, m_include))
        return false;
    return !m_robots || m_robots->allows(link);
}

} // namespace qorvane
