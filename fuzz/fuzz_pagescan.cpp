// The web search's scan of a fetched page, on any bytes: its decoding, its links (the pattern's
// and the tags', resolved), the result addresses the shipped engines' XPath expressions select
// from it, where its refresh leads, and the mobile numbers in it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "base/Encoding.h"
#include "crawl/HtmlTags.h"
#include "crawl/HtmlXPath.h"
#include "crawl/PageScan.h"
#include "crawl/PageText.h"
#include "numbers/NumberScanner.h"
#include "support/Pcre2Pattern.h"
#include "websearch/EngineWalk.h"
#include "websearch/SearchEngines.h"
#include "websearch/WebPage.h"

using namespace qorvane;

namespace {

// The expressions the hand-written scans stand for, run by PCRE2 to compare with.
const Pcre2Pattern& linkPattern()
{
    static const Pcre2Pattern pattern(
        "(https?|ftp|file)://[-A-Z0-9+&@#/%?=~_|!:,.;]*[-A-Z0-9+&@#/%=~_|]", true);
    return pattern;
}

// The classic rule and the shipped one (13 to 19, written forms).
constexpr RecognitionRule kRules[] = {{0x128, false}, {0x3F8, true}};

const Pcre2Pattern& ruleByPcre(std::size_t which)
{
    static const Pcre2Pattern classic(recognitionRegex(kRules[0]));
    static const Pcre2Pattern shipped(recognitionRegex(kRules[1]));
    return which == 0 ? classic : shipped;
}

std::vector<std::string> numbersOf(const NumberScanner& scanner, std::string_view page)
{
    std::vector<std::string> numbers;
    scanner.forEach(page, [&](std::string_view n) { numbers.emplace_back(n); });
    return numbers;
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

    // The page as a site would serve it, with the first line of the input as its Content-Type.
    const std::string_view header = page.substr(0, std::min<std::size_t>(page.find('\n'), 64));
    const std::string text = decodePage(std::string(page), header);
    fuzz::check(isValidUtf8(text), "decodePage gave no UTF-8");
    const PageTags tags = scanPageTags(text);
    for (const std::string& link : tags.links)
        fuzz::check(link.size() <= text.size(), "a tag's link longer than its page");
    fuzz::check(metaCharset(page).size() <= 1024, "a charset from beyond the first kilobyte");
    for (const std::string& link : pageLinks({text, "http://a.cn/b/c.html?d#e"})) {
        fuzz::check(link.size() <= kMaxLinkLength, "a link past the cap");
        fuzz::check(link.find('#') == std::string::npos || text.find(link) != std::string::npos,
                    "a resolved link kept its fragment");
    }

    // The shipped engines' result expressions, over libxml2's tree of the page.
    static const std::vector<HtmlXPath> expressions = [] {
        std::vector<HtmlXPath> compiled;
        for (const EngineDefinition& engine : parseEngines(enginesTemplate()).engines) {
            if (!engine.classic())
                compiled.push_back(*HtmlXPath::compile(engine.results));
        }
        return compiled;
    }();
    for (const HtmlXPath& results : expressions) {
        for (const std::string& address : selectResults({text, "https://e.cn/s?q=x"}, results)) {
            fuzz::check(address.size() <= kMaxLinkLength, "a result past the cap");
            fuzz::check(address.starts_with("http://") || address.starts_with("https://"),
                        "a result that is no web address");
        }
    }
    fuzz::check(metaRefresh(text).size() <= 4096, "a refresh from beyond the page's head");

    using Path = NumberScanner::Path;
    for (std::size_t run = 0; run < 3 * std::size(kRules); ++run) {
        // Each rule through each vector pass: the widest, and the narrower ones it falls back on.
        const std::size_t which = run % std::size(kRules);
        NumberScanner::limitPath(static_cast<Path>(run / std::size(kRules)));
        const NumberScanner scanner(kRules[which]);
        const std::vector<std::string> numbers = numbersOf(scanner, page);
        fuzz::check(numbers == matchDigits(ruleByPcre(which).findAll(page)), "scanner differs");

        // A few matches at a time, and with the end undecided until the last call, the same.
        std::vector<std::string> scanned;
        std::size_t from = 0;
        NumberScanner::Match found[3];
        for (bool ends : {false, true}) {
            for (;;) {
                const std::size_t n = scanner.find(page, from, ends, found, std::size(found));
                for (std::size_t i = 0; i < n; ++i)
                    scanned.emplace_back(NumberScanner::digits(page, found[i]));
                if (n < std::size(found))
                    break;
            }
            fuzz::check(ends || from + NumberScanner::kLongestMatch + NumberScanner::kLookahead >=
                                    page.size(),
                        "undecided too early");
        }
        fuzz::check(scanned == numbers, "batched scan differs");
        const auto first = scanner.first(page);
        fuzz::check(numbers.empty() ? !first
                                    : first && NumberScanner::digits(page, *first) == numbers[0],
                    "first match differs");
    }
    NumberScanner::limitPath(Path::Avx512);
    return 0;
}
