#include "crawl/PageScan.h"

#include <array>
#include <cstring>

namespace qorvane {
namespace {

// Written out by hand: the crawl needs no expression engine for one fixed pattern.
constexpr std::string_view kInner = "-+&@#/%?=~_|!:,.;";
constexpr std::string_view kLast = "-+&@#/%=~_|";

constexpr std::array<unsigned char, 256> classTable()
{
    // bit 1: may stand inside a link; bit 2: may end it.
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum)
            t[c] = 3;
    }
    for (char c : kInner)
        t[static_cast<unsigned char>(c)] |= 1;
    for (char c : kLast)
        t[static_cast<unsigned char>(c)] |= 2;
    return t;
}
constexpr auto kClass = classTable();

bool startsCaseless(std::string_view text, std::size_t at, std::string_view lowerWord)
{
    if (text.size() - at < lowerWord.size())
        return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

/// The length of "scheme://" at `at`, or 0.
std::size_t schemeLength(std::string_view text, std::size_t at)
{
    for (std::string_view scheme : {"https://", "http://", "ftp://", "file://"}) {
        if (startsCaseless(text, at, scheme))
            return scheme.size();
    }
    return 0;
}

} // namespace

std::vector<std::string_view> findLinks(std::string_view page)
{
    std::vector<std::string_view> links;
    std::size_t i = 0;
    while (i < page.size()) {
        char c = page[i];
        bool maybeScheme = c == 'h' || c == 'H' || c == 'f' || c == 'F';
        std::size_t scheme = maybeScheme ? schemeLength(page, i) : 0;
        if (scheme == 0) {
            ++i;
            continue;
        }
        std::size_t end = i + scheme;
        std::size_t lastEnd = 0; // one past the last character that may end the link
        while (end < page.size() && (kClass[static_cast<unsigned char>(page[end])] & 1)) {
            if (kClass[static_cast<unsigned char>(page[end])] & 2)
                lastEnd = end + 1;
            ++end;
        }
        if (lastEnd == 0) {
            ++i;
            continue;
        }
        links.push_back(page.substr(i, lastEnd - i));
        i = lastEnd;
    }
    return links;
}

} // namespace qorvane
