#pragma once

#include <string>
#include <string_view>

namespace qorvane {

/// Byte cuts on a page's GB18030 bytes, with 1-based byte positions. A marker that does not
/// occur gives position 0 and every cut based on it gives the empty text, so a page missing a
/// marker yields empty fields and no cut ever reads outside the page.
namespace pagecut {

/// Position (1-based) of the first occurrence of `marker`, or 0 when it does not occur (an
/// empty marker occurs at 1 in any text but the empty one).
std::size_t pos(std::string_view text, std::string_view marker);

/// The `count` bytes from position `start` (fewer at the end); a start before the text begins
/// at its first byte, a count of 0 or less gives the empty text.
std::string_view mid(std::string_view text, long long start, long long count);

/// The first `count` bytes (all when there are fewer; none when `count` ≤ 0).
std::string_view left(std::string_view text, long long count);

/// mid(text, pos(text, marker) + offset, count); empty when the marker does not occur.
std::string_view midAt(std::string_view text, std::string_view marker, long long offset,
                       long long count);

/// left(text, pos(text, marker) + adjust); empty when the marker does not occur.
std::string_view leftTo(std::string_view text, std::string_view marker, long long adjust);

/// s := pos(text, from) + skip; mid(text, s, pos(text, to) − s); empty when either marker is
/// missing.
std::string_view between(std::string_view text, std::string_view from, long long skip,
                         std::string_view to);

/// Without leading and trailing spaces.
std::string_view trim(std::string_view text);

/// A UTF-8 literal as the GB18030 bytes the pages are cut with.
std::string gbk(std::string_view utf8);

} // namespace pagecut
} // namespace qorvane
