/*
 * Plain text helpers for web search that keep no state: they split multi-line fields, take a
 * lower-case host and its crawl domain from an address, percent-encode bytes and read a
 * non-negative integer. siteDomain builds on hostOfUrl, and wholeNumber builds on trimBlanks.
 */
#include "websearch/WebText.h"

#include <algorithm>
#include <charconv>

namespace qorvane {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> fieldLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The `<=` lets `start` reach `text.size()` once; find then gives npos, `end` equals `start`
    // and nothing is added. CR LF leaves an empty piece between CR and LF, which `end > start`
    // drops. For example, "a\r\nb" yields "a" and then "b".
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string hostOfUrl(std::string_view url)
{
    std::string_view rest = url;
    // https counts as well as http: otherwise the host of every https address would be "https".
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (startsWithNoCase(url, scheme)) {
            rest = url.substr(scheme.size());
            break;
        }
    }
    // Path first, then port: "Example.com:8080/x" gives "Example.com:8080", then "Example.com",
    // then "example.com" after lowering.
    std::string_view host = rest.substr(0, rest.find('/'));
    host = host.substr(0, host.find(':'));
    std::string lower(host);
    // Only ASCII capitals are lowered; bytes of non-ASCII host names pass through unchanged.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

std::string siteDomain(std::string_view siteUrl)
{
    std::string host = hostOfUrl(siteUrl);
    std::size_t dot = host.find('.');
    // "abc.com" is a site of its own: its domain from the dot on would be every .com site.
    if (dot == std::string::npos || host.find('.', dot + 1) == std::string::npos)
        return host;
    return host.substr(dot);
}

std::string percentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Reserves the worst case, where every byte becomes three characters.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        // The unsigned cast keeps `b >> 4` in 0..15 for bytes of 0x80 and up. For example, 0xE4
        // gives "%E4" and a space gives "%20".
        auto b = static_cast<unsigned char>(c);
        bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                          (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string_view trimBlanks(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Cannot be npos, since `first` found a non-blank character.
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int wholeNumber(std::string_view text)
{
    text = trimBlanks(text);
    int value = 0;
    // from_chars takes no leading '+' or blanks, hence the trim. "12ab" (trailing characters), an
    // overflow (result_out_of_range) and "-3" all give 0, as does "0".
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return 0;
    return value;
}

} // namespace qorvane
