/*
 * Splits an address with libcurl's URL API into a lower-cased scheme and host, the port, and the
 * path with its query.
 */
#include "crawl/UrlParts.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace qorvane {
namespace {

struct UrlDeleter {
    // Lets unique_ptr free the CURLU handle on every return path of splitUrl.
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

/// The part, or nullopt when the address has none.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned int flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK)
        return std::nullopt;
    // Copied into a std::string so the libcurl buffer can be freed with curl_free at once.
    std::string value(text);
    curl_free(text);
    return value;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

} // namespace

std::optional<UrlParts> splitUrl(std::string_view url)
{
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed)
        return std::nullopt;
    const std::string text(url);
    if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(),
                     CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    auto scheme = part(parsed.get(), CURLUPART_SCHEME);
    auto host = part(parsed.get(), CURLUPART_HOST);
    auto port = part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto path = part(parsed.get(), CURLUPART_PATH);
    if (!scheme || !host)
        return std::nullopt;
    UrlParts parts;
    parts.scheme = lowerCase(std::move(*scheme));
    parts.host = lowerCase(std::move(*host));
    parts.port = port.value_or(std::string());
    // An empty path becomes "/". The fragment is never read, so it is dropped.
    parts.pathAndQuery = path && !path->empty() ? std::move(*path) : std::string("/");
    if (auto query = part(parsed.get(), CURLUPART_QUERY))
        parts.pathAndQuery += "?" + *query;
    return parts;
}

} // namespace qorvane
