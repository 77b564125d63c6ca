#pragma once

#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

class PageFetcher;

/// The longest address a walk queues; a longer link is dropped, so that no page can make the
/// queue, the link list or the rows hold addresses of any length.
inline constexpr std::size_t kMaxLinkLength = 8 * 1024;

/// The links of one page take at most this many bytes for each byte of the page, plus
/// kLinkBytesBeyondPage; those beyond are dropped, so that short relative links under a long
/// address cannot make a page's links many times larger than the page.
inline constexpr std::size_t kLinkBytesPerPageByte = 4;
inline constexpr std::size_t kLinkBytesBeyondPage = 1024 * 1024;

/// A fetched page as the web search reads it.
struct WebPage {
    std::string text; ///< the body decoded to UTF-8 (decodePage); empty when the fetch failed
    std::string url;  ///< where the fetch ended after redirects, the base of the page's links
};

WebPage fetchWebPage(PageFetcher& fetcher, const std::string& url, std::stop_token stop);

/// `href` as written on a page (blanks, tabs and line ends in it, a fragment) resolved as a
/// browser resolves it against the page's address `base`, fully percent-encoded; empty when it
/// leads to no http or https address or is longer than kMaxLinkLength.
std::string resolveLink(std::string_view href, std::string_view base);

/// The links of a page that a walk may queue, each once and in page order: first the absolute
/// addresses the URL pattern finds in the text, as they stand (findLinks); then the href of
/// every <a> and <area> and the src of every <frame> and <iframe> that is not one of them,
/// resolved as a browser resolves it against the page's address (or its <base href>), without
/// its fragment. A link that is a fragment alone, one that does not lead to an http or https
/// address (javascript:, mailto:, tel:, data:, …), one longer than kMaxLinkLength and those
/// past the page's budget (kLinkBytesPerPageByte) are left out.
std::vector<std::string> pageLinks(const WebPage& page);

} // namespace qorvane
