#pragma once

#include <string_view>
#include <vector>

namespace qorvane {

/// Every link in a page, in page order (views into `page`): what the expression
/// "(https?|ftp|file)://[-A-Z0-9+&@#/%?=~_|!:,.;]*[-A-Z0-9+&@#/%=~_|]" finds without regard to
/// letter case, left to right and without overlap.
std::vector<std::string_view> findLinks(std::string_view page);

} // namespace qorvane
