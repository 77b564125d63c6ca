#pragma once

#include <stop_token>
#include <string>

#include "crawl/FetchLimits.h"
#include "crawl/FetchPolicy.h"

namespace qorvane {

/// How the last fetch of a PageFetcher ended.
enum class FetchOutcome {
    Fetched,     ///< a response arrived, whatever its status code
    Stopped,     ///< stopped by its token, or never begun
    Unreachable, ///< no connection: the name, the host or the proxy could not be reached
    Failed,      ///< connected, but the fetch failed: a time-out, a bound, a broken transfer
};

/// Fetches pages by HTTP GET, one at a time, on the calling thread. Each worker owns one
/// fetcher (and so one connection cache); a fetcher is never shared between threads.
///
/// Every fetch is bounded: connect and whole-fetch time-outs, a body cap counted after
/// decompression, at most a few redirects and only to http or https, and a stop token that
/// ends a fetch as soon as it is requested, whatever it is waiting for (a name lookup too).
///
/// The fetchers of a run share its FetchPolicy: a fetch waits for a place among the fetches
/// in flight to its host, and goes through the proxy of the settings unless its address is a
/// loopback one. Without a policy nothing is limited and no proxy is used.
class PageFetcher {
public:
    /// The User-Agent sent with every request; sites answer a browser-like one as they would a
    /// browser.
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/120.0.0.0 Safari/537.36";

    /// Initialises libcurl for the process. Idempotent; call it before starting any thread
    /// that fetches (the constructor calls it too, for the single-threaded cases).
    static void globalInit();

    explicit PageFetcher(const FetchLimits& limits = {}, FetchPolicy* policy = nullptr);
    ~PageFetcher();
    PageFetcher(const PageFetcher&) = delete;
    PageFetcher& operator=(const PageFetcher&) = delete;

    /// The body bytes of `url`, whatever the status code; empty when the fetch failed, timed
    /// out, exceeded a bound or was stopped. The address is used as it stands.
    std::string fetch(const std::string& url, std::stop_token stop = {});

    /// Of the last fetch that succeeded (empty after one that failed): the address it ended at
    /// after redirects, against which the page's relative links resolve, and the Content-Type
    /// header of that last response, which may name the page's character set.
    const std::string& effectiveUrl() const { return m_effectiveUrl; }
    const std::string& contentType() const { return m_contentType; }
    /// How the last fetch ended, and libcurl's words for why it failed (empty when it did not).
    FetchOutcome outcome() const { return m_outcome; }
    const std::string& failure() const { return m_failure; }
    /// Whether the last fetch went through the proxy of the settings.
    bool proxied() const { return m_proxied; }

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static int onProgress(void* self, long long, long long, long long, long long);

    FetchLimits m_limits;
    FetchPolicy* m_policy;
    void* m_easy = nullptr;
    void* m_multi = nullptr;
    std::string m_body;
    std::stop_token m_stop;
    std::string m_effectiveUrl;
    std::string m_contentType;
    FetchOutcome m_outcome = FetchOutcome::Stopped;
    std::string m_failure;
    bool m_proxied = false;
};

} // namespace qorvane
