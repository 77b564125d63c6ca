#pragma once

#include "crawl/CrawlSettings.h"
#include "crawl/HostLimiter.h"

namespace qorvane {

/// What the fetchers of one run share: the crawl settings (the proxy) and one HostLimiter,
/// so that the per-host limit holds for the run as a whole.
class FetchPolicy {
public:
    explicit FetchPolicy(const CrawlSettings& settings = {})
        : m_settings(settings)
        , m_hosts(settings.perHostLimit)
    {
    }
    FetchPolicy(const FetchPolicy&) = delete;
    FetchPolicy& operator=(const FetchPolicy&) = delete;

    const CrawlSettings& settings() const { return m_settings; }
    HostLimiter& hosts() { return m_hosts; }

private:
    const CrawlSettings m_settings;
    HostLimiter m_hosts;
};

} // namespace qorvane
