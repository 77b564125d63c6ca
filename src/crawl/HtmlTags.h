#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

/// What a crawl takes from a page's markup. Tags are found as a browser's tokenizer finds them:
/// tag and attribute names in any letter case, values in double quotes, single quotes or none,
/// and nothing inside a comment, a script, a style sheet or another tag's attribute value is
/// taken for a tag. Each byte of the page is looked at a bounded number of times, so a hostile
/// page costs time in proportion to its length.
struct PageTags {
    /// The href of every <a> and <area> and the src of every <frame> and <iframe>, in page
    /// order, as written but for character references ("&amp;"), which are decoded.
    std::vector<std::string> links;
    /// The href of the first <base> that has one, decoded the same way.
    std::optional<std::string> baseHref;
};

PageTags scanPageTags(std::string_view page);

/// The character set label a page declares in a <meta charset> or a <meta http-equiv=
/// "content-type" content="…; charset=…"> within its first 1024 bytes, the part a browser looks
/// at; empty when it declares none there.
std::string metaCharset(std::string_view page);

/// Where a page that is only a way on sends its reader: the address of a <meta http-equiv=
/// "refresh" content="N; url=…"> within its first 4096 bytes whose wait N is at most
/// `maxSeconds`, character references decoded, as written (it may be relative). Empty when there
/// is none.
std::string metaRefresh(std::string_view page, int maxSeconds = 5);

/// The charset a Content-Type value names ("text/html; charset=gbk" gives "gbk"); empty when
/// none.
std::string charsetParameter(std::string_view contentType);

} // namespace qorvane
