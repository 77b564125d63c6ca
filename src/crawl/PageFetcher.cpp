#include "crawl/PageFetcher.h"

#include <curl/curl.h>
#include <mutex>

#include "crawl/UrlParts.h"

namespace qorvane {
namespace {

CURL* easy(void* handle)
{
    return static_cast<CURL*>(handle);
}

CURLM* multi(void* handle)
{
    return static_cast<CURLM*>(handle);
}

/// Addresses that never go through the proxy: this machine's own.
constexpr const char* kDirectHosts = "localhost,127.0.0.0/8,::1";

bool isLoopback(const std::string& host)
{
    return host == "localhost" || host.starts_with("127.") || host == "[::1]" || host == "::1";
}

/// Failures before any byte of an answer: nothing on the other side could be reached.
bool unreachable(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return true;
    default:
        return false;
    }
}

} // namespace

void PageFetcher::globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

PageFetcher::PageFetcher(const FetchLimits& limits, FetchPolicy* policy)
    : m_limits(limits)
    , m_policy(policy)
{
    globalInit();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
}

PageFetcher::~PageFetcher()
{
    curl_easy_cleanup(easy(m_easy));
    curl_multi_cleanup(multi(m_multi));
}

std::size_t PageFetcher::onBody(char* data, std::size_t size, std::size_t count, void* self)
{
    auto* fetcher = static_cast<PageFetcher*>(self);
    std::size_t bytes = size * count;
    // Anything but `bytes` makes libcurl fail the transfer with a write error.
    if (fetcher->m_body.size() + bytes > fetcher->m_limits.bodyCap)
        return 0;
    fetcher->m_body.append(data, bytes);
    return bytes;
}

int PageFetcher::onProgress(void* self, long long, long long, long long, long long)
{
    return static_cast<PageFetcher*>(self)->m_stop.stop_requested() ? 1 : 0;
}

std::string PageFetcher::fetch(const std::string& url, std::stop_token stop)
{
    m_body.clear();
    m_effectiveUrl.clear();
    m_contentType.clear();
    m_outcome = FetchOutcome::Stopped;
    m_failure.clear();
    m_proxied = false;
    if (!m_easy || !m_multi || stop.stop_requested())
        return {};
    HostLimiter::Permit place;
    const std::optional<UrlParts> parts = splitUrl(url);
    if (m_policy && parts) {
        place = m_policy->hosts().acquire(parts->host, stop);
        if (!place)
            return {}; // stopped while waiting for the host
    }
    m_proxied =
        m_policy && !m_policy->settings().proxy.empty() && parts && !isLoopback(parts->host);
    m_stop = stop;

    CURL* handle = easy(m_easy);
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A stopped fetch leaves a name lookup that still hangs to its own thread instead of
    // waiting for it: without this, removing the handle below waits out the lookup.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(m_limits.connectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(m_limits.fetchTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, m_limits.maxRedirects);
    // A page may link to file:// or ftp:// addresses; only the web is fetched.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, ""); // every encoding libcurl can decode
    // sys.ini names the proxy, if any; an empty one also keeps curl from taking one from the
    // environment.
    const std::string noProxy;
    curl_easy_setopt(handle, CURLOPT_PROXY,
                     (m_policy ? m_policy->settings().proxy : noProxy).c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, kDirectHosts);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &PageFetcher::onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &PageFetcher::onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);

    CURLM* group = multi(m_multi);
    if (curl_multi_add_handle(group, handle) != CURLM_OK)
        return {};
    bool ok = false;
    CURLcode result = CURLE_FAILED_INIT;
    {
        // Wakes the poll below the moment the slot is stopped, even on a silent connection.
        std::stop_callback wake(stop, [group] { curl_multi_wakeup(group); });
        for (;;) {
            int running = 0;
            if (curl_multi_perform(group, &running) != CURLM_OK)
                break;
            if (running == 0) {
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(group, &left)) {
                    if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                        result = message->data.result;
                        ok = result == CURLE_OK;
                    }
                }
                break;
            }
            if (stop.stop_requested())
                break;
            if (curl_multi_poll(group, nullptr, 0, 1000, nullptr) != CURLM_OK)
                break;
        }
    }
    curl_multi_remove_handle(group, handle);
    m_stop = {};
    if (ok) {
        const char* info = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &info) == CURLE_OK && info)
            m_effectiveUrl = info;
        info = nullptr;
        if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &info) == CURLE_OK && info)
            m_contentType = info;
        m_outcome = FetchOutcome::Fetched;
    } else {
        m_body.clear();
        if (stop.stop_requested() || result == CURLE_ABORTED_BY_CALLBACK) {
            m_outcome = FetchOutcome::Stopped;
        } else {
            // A time-out before the connection was made is a host or proxy that never answered.
            curl_off_t connected = 0;
            const bool neverConnected =
                result == CURLE_OPERATION_TIMEDOUT &&
                curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected) == CURLE_OK &&
                connected == 0;
            m_outcome = unreachable(result) || neverConnected ? FetchOutcome::Unreachable
                                                              : FetchOutcome::Failed;
            m_failure = curl_easy_strerror(result);
        }
    }
    std::string body;
    body.swap(m_body);
    return body;
}

} // namespace qorvane
