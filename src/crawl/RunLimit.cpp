/*
 * Turns the text of a run limit into milliseconds, checking its form by hand before
 * std::from_chars reads it.
 */
#include "crawl/RunLimit.h"

#include <algorithm>
#include <charconv>

namespace qorvane {

std::optional<std::chrono::milliseconds> parseRunLimit(std::string_view text)
{
    const auto dot = text.find('.');
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    // Rejects ".5", "5." and "1.2.3": the whole part must not be empty, and a dot needs digits
    // after it.
    if (whole.empty() || !digits(whole) || !digits(fraction) ||
        (dot != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    double seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    // Zero is refused here, while "0.0004" passes and is rounded up to 1 ms below.
    if (!(seconds > 0) || seconds > static_cast<double>(kMaxRunSeconds))
        return std::nullopt;
    // A positive time never rounds down to none.
    return std::max(std::chrono::milliseconds(1), std::chrono::ceil<std::chrono::milliseconds>(
                                                      std::chrono::duration<double>(seconds)));
}

} // namespace qorvane
