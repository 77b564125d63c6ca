// The directory crawl's page parsers on any page: the result count, the company links and every
// kind of company page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "crawl/UrlQueue.h"
#include "directory/DirectoryParsers.h"

using namespace qorvane;

namespace {

void checkRecord(const CompanyRecord& record)
{
    for (const std::string* field : record.fields())
        fuzz::check(isValidUtf8(*field), "record field is not UTF-8");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string page =
        directoryPageBytes(std::string(reinterpret_cast<const char*>(data), size));
    static const DirectoryHosts hosts;
    // A loopback directory, as the tests serve: hosts with ports, a short domain.
    static const DirectoryHosts local("127.0.0.1:8080", "127.0.0.1:8081", "127.0.0.1");

    for (DirectorySite site : {DirectorySite::Alibaba, DirectorySite::Hc360}) {
        fuzz::check(readResultCount(site, page) >= 0, "negative result count");
        for (const DirectoryHosts* h : {&hosts, &local}) {
            UrlQueue queue;
            const std::size_t added = extractCompanyLinks(site, page, *h, queue);
            fuzz::check(added == queue.size(), "links added and queued differ");
            while (auto url = queue.takeFirst())
                fuzz::check(isValidUtf8(*url), "company link is not UTF-8");
        }
    }
    for (CompanyPageKind kind : {CompanyPageKind::Hc360Card, CompanyPageKind::AlibabaContact,
                                 CompanyPageKind::AlibabaDetail, CompanyPageKind::AlibabaAthena})
        checkRecord(parseCompanyPage(kind, page));

    // The page's first line taken as its URL: the kind the crawl would choose for it.
    const std::string_view url = std::string_view(page).substr(0, page.find('\n'));
    checkRecord(parseCompanyPage(url, page, hosts));
    checkRecord(parseCompanyPage(url, page, local));
    return 0;
}
