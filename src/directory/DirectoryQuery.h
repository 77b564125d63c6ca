#pragma once

#include <string>
#include <string_view>

#include "directory/DirectoryHosts.h"

namespace qorvane {

/// The settings of the task dialog a query is built from, as the dialog holds them.
struct DirectoryQueryInput {
    DirectorySite site = DirectorySite::Alibaba;
    std::string keyword;               ///< as typed
    std::string provinceText = "省份"; ///< text of the province combo
    std::string cityText = "地级市";   ///< text of the city combo
    int businessModeIndex = -1;        ///< selected index, -1 when nothing was picked
    int timeIndex = -1;
    int memberIndex = -1;
    std::string memberText;
    bool scopeAll = true; ///< "全部" rather than "公司名"
    int year = 0;         ///< the current calendar year
};

/// The query URL of the first result page. Texts go in as they are, without percent-encoding
/// (see wireUrl for what is sent).
std::string buildDirectoryQuery(const DirectoryQueryInput& input, const DirectoryHosts& hosts);

/// The URL of result page `page` (2 or more) of a task: Alibaba "&beginPage=" + page, HC360
/// "&e=" + the number of the page's first result, counting 24 results a page.
std::string directoryPageUrl(std::string_view taskUrl, DirectorySite site, int page);

/// The Alibaba "established_year" value for the registration-year index, from year `year`.
std::string alibabaYearValue(int timeIndex, int year);

/// The URL as it goes on the wire: GBK bytes, with bytes that cannot stand in a request line
/// (controls, blanks, bytes above 0x7F) percent-encoded, so the server reads the same bytes.
std::string wireUrl(std::string_view url);

/// The current calendar year of the local clock.
int currentYear();

} // namespace qorvane
