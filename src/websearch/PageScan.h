#pragma once

#include <string_view>
#include <vector>

namespace qorvane {

/// "(https?|ftp|file)://…", without regard to letter case: what a page's links look like.
inline constexpr std::string_view kLinkPattern =
    R"((https?|ftp|file)://[-A-Z0-9+&@#/%?=~_|!:,.;]*[-A-Z0-9+&@#/%=~_|])";

/// Every link in a page, in page order (views into `page`).
std::vector<std::string_view> findLinks(std::string_view page);

/// Every mobile number in a page, in page order, also inside longer digit runs and next to
/// letters (views into `page`).
std::vector<std::string_view> findNumbers(std::string_view page);

} // namespace qorvane
