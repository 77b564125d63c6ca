/*
 * Reads the directory sites' result pages and company pages by cutting text between fixed markers.
 * Pages are handled as GB18030 bytes, with directoryPageBytes converting UTF-8 ones. The markers
 * are converted once by gbk into a shared Markers instance, and each cut value is converted to
 * UTF-8 only when it is stored. A result page gives the result count and the company links, which
 * are queued in the UrlQueue. Each company URL then selects one of four layout parsers through
 * companyPageKind, and each parser fills a CompanyRecord through successive cuts, most of which
 * search only after the previous one.
 */
#include "directory/DirectoryParsers.h"

#include <algorithm>
#include <cctype>

#include "base/Encoding.h"
#include "crawl/PageScan.h"
#include "crawl/UrlQueue.h"
#include "directory/PageCut.h"

namespace qorvane {
namespace {

using namespace pagecut;

/// The markers in the pages' own bytes, converted once.
struct Markers {
    // Result pages.
    std::string found = gbk("共找到");
    std::string matching = gbk("条符合");
    std::string item = gbk("条");
    std::string hc360SectionStart = gbk("中国台湾");
    std::string hc360SectionEnd = gbk("清空全部选择");
    std::string alibabaSectionStart = gbk("中工商注册年份");
    std::string alibabaSectionEnd = gbk("每页显示数量");
    // Company pages.
    std::string mobile = gbk("手机：");
    std::string phone = gbk("电话：");
    std::string fax = gbk("传真：");
    std::string address = gbk("地址：");
    std::string postcode = gbk("邮编：");
    std::string contactUs = gbk("您可以通过以下方式联系该公司");
    std::string companyName = gbk("公司名称");
    std::string contactWays = gbk("联系方式");
    std::string externalSource = gbk("以上信息来源于外部网站");
    std::string openParen = gbk("（");
    std::string closeParen = gbk("）");
    std::string contactPerson = gbk("联系人");
    std::string mobilePhone = gbk("移动电话：");
    std::string athenaPhone = gbk("电&nbsp;&nbsp;&nbsp;&nbsp;话：");
    std::string athenaFax = gbk("传&nbsp;&nbsp;&nbsp;&nbsp;真：");
    std::string athenaAddress = gbk("地&nbsp;&nbsp;&nbsp;&nbsp;址：");
    std::string athenaPostcode = gbk("邮&nbsp;&nbsp;&nbsp;&nbsp;编：");
};

const Markers& markers()
{
    // Built on the first call and kept to the end of the program; the initialisation of a local
    // static runs once even when threads race.
    static const Markers instance;
    return instance;
}

std::string utf8(std::string_view bytes)
{
    return gb18030ToUtf8(bytes);
}

/// The whole number of a count text: blanks and digit group separators are skipped, reading
/// stops at the first other byte.
long long countValue(std::string_view text)
{
    // "1,234条" gives 1234 and " 56" gives 56, but "1 234" gives 1 (a blank after a digit stops the
    // reading) and "abc" gives 0. Once the value reaches 10^12, further digits are skipped, so it
    // stays below 10^13 and cannot overflow.
    long long value = 0;
    bool digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            if (value < 1'000'000'000'000LL)
                value = value * 10 + (c - '0');
        } else if (c == ',' || (c == ' ' && !digits)) {
            continue;
        } else {
            break;
        }
    }
    return value;
}

/// A cut value: left(T, pos(T, end) − 1), trimmed when asked.
std::string_view upTo(std::string_view text, std::string_view end)
{
    return leftTo(text, end, -1);
}

/// The HC360 business-card value after `marker`, up to "<br/>".
std::string cardValue(std::string_view page, std::string_view marker)
{
    // The cut starts 6 bytes past the marker, takes at most 100 bytes and ends before "<br/>".
    return utf8(upTo(midAt(page, marker, 6, 100), "<br/>"));
}

CompanyRecord parseHc360Card(std::string_view p)
{
    const Markers& m = markers();
    CompanyRecord r;
    r.company = utf8(between(p, "<title>", 7, "</title>"));
    r.contact = utf8(between(p, "name\">", 6, "</a>&nbsp;<span class=\"duty\">"));
    r.title = utf8(upTo(midAt(p, "\"duty\">", 7, 50), "</"));
    // A nonzero pos is taken as the marker being present. Only the mobile has this guard; the
    // other four are cut whether or not their marker is on the page.
    if (pos(p, m.mobile) != 0)
        r.mobile = cardValue(p, m.mobile);
    r.phone = cardValue(p, m.phone);
    r.fax = cardValue(p, m.fax);
    r.address = cardValue(p, m.address);
    r.postcode = cardValue(p, m.postcode);
    return r;
}

CompanyRecord parseAlibabaContact(std::string_view p)
{
    const Markers& m = markers();
    CompanyRecord r;
    // Each step narrows t, so every later cut reads only what follows the earlier anchor.
    std::string_view t = midAt(p, m.contactUs, 0, 5000);
    t = midAt(t, "lank\">", 6, 5000);
    r.contact = utf8(upTo(t, "</a>"));
    r.sex = utf8(between(t, "<sup>", 5, "</sup>"));
    r.title = utf8(between(t, "role\">", 6, "</span>"));
    t = midAt(t, m.companyName, 0, 5000);
    t = midAt(t, "ydetail');\">", 70, 5000); // 70 bytes past the marker's start, not 12
    r.company = utf8(trim(upTo(t, "</a>")));
    // The values are assigned by position, not by label: the n-th "</abbr><span" block after the
    // company name fills the n-th field of this list.
    std::string* blocks[] = {&r.address, &r.phone, &r.mobile, &r.postcode, &r.fax};
    for (std::string* value : blocks) {
        t = midAt(t, "</abbr><span", 15, 5000);
        t = midAt(t, ">", 1, 5000);
        *value = utf8(trim(upTo(t, "</span>")));
    }
    return r;
}

CompanyRecord parseAlibabaDetail(std::string_view p)
{
    const Markers& m = markers();
    CompanyRecord r;
    std::string_view t = midAt(p, m.contactWays, 8, 5000);
    // Ends the window at the external-source note, so the later cuts cannot read past it.
    t = leftTo(t, m.externalSource, 0);
    t = midAt(t, "m\">", 3, 1000);
    r.company = utf8(trim(upTo(t, "</div>")));
    t = midAt(t, "c\">", 3, 500);
    const std::string_view contact = upTo(t, m.openParen); // with whatever stands before "（"
    r.contact = utf8(contact);
    // Re-anchors at the contact text, so the sex and title are read after the name.
    t = midAt(t, contact, 0, 300);
    r.sex = utf8(between(t, "nbsp;", 5, m.openParen));
    t = midAt(t, m.openParen, 2, 500);
    r.title = utf8(upTo(t, m.closeParen));
    t = midAt(t, m.phone, 6, 500);
    r.phone = utf8(trim(upTo(t, "<br>")));
    t = midAt(t, m.fax, 6, 500);
    r.fax = utf8(trim(upTo(t, "<br>")));
    t = midAt(t, m.address, 6, 500);
    r.address = utf8(trim(upTo(t, "</div>")));
    return r;
}

CompanyRecord parseAlibabaAthena(std::string_view p)
{
    const Markers& m = markers();
    CompanyRecord r;
    r.company = utf8(upTo(midAt(p, "company-name", 14, 100), "</div>"));
    std::string_view t = midAt(p, m.contactPerson, 0, 600);
    t = midAt(t, "&nbsp;", -20, 300);
    const std::string_view contact = between(t, ">", 1, "<");
    r.contact = utf8(contact);
    t = midAt(t, contact, 0, 300);
    r.sex = utf8(between(t, "nbsp;", 5, m.openParen));
    r.title = utf8(between(t, m.openParen, 2, m.closeParen));
    // Same presence guard as the HC360 card: the mobile is cut only when its marker is found.
    if (pos(p, m.mobilePhone) != 0)
        r.mobile = utf8(trim(upTo(midAt(p, m.mobilePhone, 10, 100), "</li>")));
    // These four are cut from the whole page p, not from the narrowed t.
    auto value = [p](std::string_view marker) {
        return utf8(trim(upTo(midAt(p, marker, 30, 100), "</li>")));
    };
    r.phone = value(m.athenaPhone);
    r.fax = value(m.athenaFax);
    r.address = value(m.athenaAddress);
    r.postcode = value(m.athenaPostcode);
    return r;
}

/// The host of a link, in lower case, with its port (a loopback directory has one).
std::string linkHost(std::string_view url)
{
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find_first_of("/?#"));
    std::string host(url);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

bool containsAfterDomain(std::string_view url, const std::string& domain, std::string_view path)
{
    // Domain and path must appear together, e.g. "example.com" with "/athena/contact/" needs
    // "example.com/athena/contact/"; an empty domain matches nothing.
    return !domain.empty() && url.find(domain + std::string(path)) != std::string_view::npos;
}

} // namespace

std::string directoryPageBytes(std::string page)
{
    // A page that is all ASCII is returned unchanged, and so is one whose high bytes are not valid
    // UTF-8; such a page is taken as GB18030.
    const bool beyondAscii = std::any_of(
        page.begin(), page.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
    if (beyondAscii && isValidUtf8(page))
        return utf8ToGb18030(page);
    return page;
}

long long readResultCount(DirectorySite site, std::string_view page)
{
    const Markers& m = markers();
    if (site == DirectorySite::Alibaba) {
        // +10 skips the marker and the four bytes after it; −6 drops the five before "条符合".
        const std::string_view t = midAt(page, m.found, 10, 100);
        return countValue(leftTo(t, m.matching, -6));
    }
    // HC360 count: the number between "b>" and "</b" in the text before 条 that follows 共找到.
    const std::string_view t = upTo(midAt(page, m.found, 6, 100), m.item);
    return countValue(between(t, "b>", 2, "</b"));
}

std::size_t extractCompanyLinks(DirectorySite site, std::string_view page,
                                const DirectoryHosts& hosts, UrlQueue& queue)
{
    const Markers& m = markers();
    const bool alibaba = site == DirectorySite::Alibaba;
    std::string_view section = page;
    // A nonzero pos means the start marker was found; without it the section begins at the start
    // of the page.
    if (const std::size_t p = pos(page, alibaba ? m.alibabaSectionStart : m.hc360SectionStart))
        section = page.substr(p);
    section = leftTo(section, alibaba ? m.alibabaSectionEnd : m.hc360SectionEnd, 0);

    std::size_t added = 0;
    for (std::string_view link : findLinks(section)) {
        std::string company;
        if (alibaba) {
            const std::string& domain = hosts.alibabaDomain();
            // Only these three path shapes are queued; any other Alibaba link is dropped.
            if (containsAfterDomain(link, domain, "/athena/contact/") ||
                containsAfterDomain(link, domain, "/company/detail/ID-") ||
                containsAfterDomain(link, domain, "/company/detail/contact"))
                company = link;
        } else if (link.find("company.html?traceaction=leftbar") != std::string_view::npos) {
            company = "http://" + linkHost(link) + "/pubinfo/businesscard.html";
        }
        // Converted to UTF-8 before queueing. Only new URLs are counted, so a link repeated on one
        // page counts once.
        if (!company.empty() && queue.appendIfAbsent(utf8(company)))
            ++added;
    }
    return added;
}

CompanyPageKind companyPageKind(std::string_view url, const DirectoryHosts& hosts)
{
    const std::string& domain = hosts.alibabaDomain();
    // Every Alibaba URL that matches neither path below is read as the Athena layout, including
    // URLs extractCompanyLinks would not queue.
    if (domain.empty() || url.find(domain) == std::string_view::npos)
        return CompanyPageKind::Hc360Card;
    if (containsAfterDomain(url, domain, "/company/detail/contact"))
        return CompanyPageKind::AlibabaContact;
    if (containsAfterDomain(url, domain, "/company/detail/ID-"))
        return CompanyPageKind::AlibabaDetail;
    return CompanyPageKind::AlibabaAthena;
}

CompanyRecord parseCompanyPage(std::string_view url, std::string_view page,
                               const DirectoryHosts& hosts)
{
    return parseCompanyPage(companyPageKind(url, hosts), page);
}

CompanyRecord parseCompanyPage(CompanyPageKind kind, std::string_view page)
{
    switch (kind) {
    case CompanyPageKind::Hc360Card:
        return parseHc360Card(page);
    case CompanyPageKind::AlibabaContact:
        return parseAlibabaContact(page);
    case CompanyPageKind::AlibabaDetail:
        return parseAlibabaDetail(page);
    case CompanyPageKind::AlibabaAthena:
        return parseAlibabaAthena(page);
    }
    // Only a value outside the four kinds reaches this line, and it gives an empty record.
    return {};
}

} // namespace qorvane
