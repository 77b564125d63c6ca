#pragma once

#include <cstddef>
#include <string_view>

namespace qorvane {

/// Where the next match of the mobile-number pattern "1[358]\d{9}" starts in `text` at or
/// after `from`, or npos. The same matches as NumberPattern::mobile(), found 16 bytes at a time:
/// the extraction routine runs over hundreds of megabytes.
std::size_t findMobileNumber(std::string_view text, std::size_t from);

/// Finds up to `capacity` matches at or after `from`, left to right and non-overlapping, and
/// stores where they start in `out`. Returns how many it found and moves `from` past the last
/// of them (where the search goes on); a return below `capacity` means the text holds no more.
std::size_t findMobileNumbers(std::string_view text, std::size_t& from, std::size_t* out,
                              std::size_t capacity);

/// True when `text` is valid UTF-8 by the rules of isValidUtf8 (no overlong forms, surrogates
/// or values past U+10FFFF), checked with a fast path over ASCII.
bool isUtf8(std::string_view text);

} // namespace qorvane
