#pragma once

#include <string>
#include <string_view>

#include "directory/CompanyRecord.h"
#include "directory/DirectoryHosts.h"

namespace qorvane {

class UrlQueue;

/// The layouts of company pages, told apart by their URL.
enum class CompanyPageKind { Hc360Card, AlibabaContact, AlibabaDetail, AlibabaAthena };

/// The page as the GB18030 bytes the parsers cut: a page that is valid UTF-8 with characters
/// beyond ASCII is converted, any other page is taken as GB18030 as it came.
std::string directoryPageBytes(std::string page);

/// The number of results a first result page reports; 0 when the page holds none.
long long readResultCount(DirectorySite site, std::string_view page);

/// Appends the company-page URLs of a result page to `queue`, each unless it is waiting there
/// already. Returns how many were appended.
std::size_t extractCompanyLinks(DirectorySite site, std::string_view page,
                                const DirectoryHosts& hosts, UrlQueue& queue);

CompanyPageKind companyPageKind(std::string_view url, const DirectoryHosts& hosts);

/// The record a company page gives (fields in UTF-8).
CompanyRecord parseCompanyPage(std::string_view url, std::string_view page,
                               const DirectoryHosts& hosts);
CompanyRecord parseCompanyPage(CompanyPageKind kind, std::string_view page);

} // namespace qorvane
