#include "websearch/WebPage.h"

#include <string_view>
#include <unordered_set>

#include <QUrl>

#include "crawl/HtmlTags.h"
#include "crawl/PageFetcher.h"
#include "crawl/PageScan.h"
#include "crawl/PageText.h"

namespace qorvane {
namespace {

bool isWeb(const QUrl& url)
{
    const QString scheme = url.scheme();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

/// An address as the URL standard reads it before parsing: without the blanks and control
/// characters around it, the tabs and line ends inside it and its fragment; in an http or
/// https address a backslash before the query is a slash, and the base's own scheme before a
/// relative path ("http:page.html") changes nothing.
std::string cleaned(std::string_view href, const QUrl& base)
{
    while (!href.empty() && static_cast<unsigned char>(href.front()) <= 0x20)
        href.remove_prefix(1);
    while (!href.empty() && static_cast<unsigned char>(href.back()) <= 0x20)
        href.remove_suffix(1);
    std::string out;
    out.reserve(href.size());
    bool inQuery = false;
    for (char c : href) {
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '#')
            break;
        inQuery = inQuery || c == '?';
        out += c == '\\' && !inQuery ? '/' : c;
    }
    const std::string scheme = base.scheme().toStdString() + ":";
    if (out.size() > scheme.size() && out.compare(0, scheme.size(), scheme) == 0 &&
        out.compare(scheme.size(), 2, "//") != 0)
        out.erase(0, scheme.size());
    return out;
}

/// `href` resolved against `base`, fully percent-encoded; empty when it is no web address.
std::string resolved(std::string_view href, const QUrl& base)
{
    if (href.size() > kMaxLinkLength)
        return {};
    const std::string clean = cleaned(href, base);
    if (clean.empty())
        return {}; // a fragment alone, or nothing: the page itself
    const QUrl reference(QString::fromUtf8(clean.data(), static_cast<qsizetype>(clean.size())),
                         QUrl::TolerantMode);
    if (!reference.isValid())
        return {};
    const QUrl target = base.resolved(reference);
    if (!target.isValid() || !isWeb(target))
        return {};
    const QByteArray encoded = target.toEncoded(QUrl::FullyEncoded | QUrl::RemoveFragment);
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

} // namespace

WebPage fetchWebPage(PageFetcher& fetcher, const std::string& url, std::stop_token stop)
{
    std::string body = fetcher.fetch(url, stop);
    WebPage page;
    page.url = fetcher.effectiveUrl().empty() ? url : fetcher.effectiveUrl();
    if (!body.empty())
        page.text = decodePage(std::move(body), fetcher.contentType());
    return page;
}

std::string resolveLink(std::string_view href, std::string_view base)
{
    return resolved(href, QUrl(QString::fromUtf8(base.data(), static_cast<qsizetype>(base.size())),
                               QUrl::TolerantMode));
}

std::vector<std::string> pageLinks(const WebPage& page)
{
    std::vector<std::string> links;
    std::unordered_set<std::string> seen;
    std::size_t budget = page.text.size() * kLinkBytesPerPageByte + kLinkBytesBeyondPage;
    // False once the budget is spent: the page gives no more links.
    auto add = [&](std::string link) {
        if (link.empty() || link.size() > kMaxLinkLength)
            return true;
        if (link.size() > budget)
            return false;
        if (seen.insert(link).second) {
            budget -= link.size();
            links.push_back(std::move(link));
        }
        return true;
    };
    for (std::string_view link : findLinks(page.text)) {
        if (!add(std::string(link)))
            return links;
    }

    PageTags tags = scanPageTags(page.text);
    if (tags.links.empty())
        return links;
    QUrl base(QString::fromStdString(page.url), QUrl::TolerantMode);
    if (tags.baseHref) {
        // A <base> that leads nowhere on the web leaves the page's own address as the base.
        QUrl declared(QString::fromStdString(resolved(*tags.baseHref, base)));
        if (isWeb(declared))
            base = declared;
    }
    if (!isWeb(base))
        return links;
    std::unordered_set<std::string_view> tried; // a menu repeated on a page is resolved once
    for (const std::string& href : tags.links) {
        if (tried.insert(href).second && !seen.contains(href) && // as the pattern found it
            !add(resolved(href, base)))
            break;
    }
    return links;
}

} // namespace qorvane
