// The web search's scan of a fetched page: its links and the mobile numbers in it, on any bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "crawl/PageScan.h"
#include "import/MobileScanner.h"

using namespace qorvane;

namespace {

// The expressions the hand-written scans stand for, run by PCRE2 to compare with.
const NumberPattern& linkPattern()
{
    static const NumberPattern pattern(
        "(https?|ftp|file)://[-A-Z0-9+&@#/%?=~_|!:,.;]*[-A-Z0-9+&@#/%=~_|]", true);
    return pattern;
}

const NumberPattern& mobileByPcre()
{
    static const NumberPattern pattern("1[358][0-9]{9}");
    return pattern;
}

void sameMatches(std::string_view page, const std::vector<std::string_view>& found,
                 const std::vector<std::string_view>& expected, const char* what)
{
    fuzz::check(found.size() == expected.size(), what);
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Views into the page itself, at the same places.
        fuzz::check(found[i].data() == expected[i].data() && found[i].size() == expected[i].size(),
                    what);
        fuzz::check(found[i].data() >= page.data() &&
                        found[i].data() + found[i].size() <= page.data() + page.size(),
                    "match outside the page");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view page(reinterpret_cast<const char*>(data), size);

    sameMatches(page, findLinks(page), linkPattern().findAll(page), "findLinks differs");

    const std::vector<std::string_view> numbers = NumberPattern::mobile().findAll(page);
    sameMatches(page, numbers, mobileByPcre().findAll(page), "mobile scan differs");

    // The import's scanner, a few matches at a time, finds the same.
    std::vector<std::string_view> scanned;
    std::size_t from = 0;
    std::size_t found[3];
    for (;;) {
        const std::size_t n = findMobileNumbers(page, from, found, std::size(found));
        for (std::size_t i = 0; i < n; ++i)
            scanned.push_back(page.substr(found[i], 11));
        if (n < std::size(found))
            break;
    }
    sameMatches(page, scanned, numbers, "import scanner differs");
    const std::size_t first = findMobileNumber(page, 0);
    fuzz::check(numbers.empty()
                    ? first == std::string_view::npos
                    : first == static_cast<std::size_t>(numbers[0].data() - page.data()),
                "first match differs");
    return 0;
}
