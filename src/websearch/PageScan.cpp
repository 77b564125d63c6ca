/*
 * Scans raw page text for links and mobile numbers; each call returns views into the given text.
 */
#include "websearch/PageScan.h"

#include "numbers/NumberPattern.h"

namespace qorvane {

std::vector<std::string_view> findLinks(std::string_view page)
{
    // The pattern is built once, on first use, and shared by later calls.
    static const NumberPattern pattern(kLinkPattern, /*caseless=*/true);
    return pattern.findAll(page);
}

std::vector<std::string_view> findNumbers(std::string_view page)
{
    return NumberPattern::mobile().findAll(page);
}

} // namespace qorvane
