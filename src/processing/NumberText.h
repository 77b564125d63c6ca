#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvane {

/// The first `bytes` bytes of `text` (all of it when shorter) counted as GB18030, the encoding
/// the byte rules were written for, and never cutting a character in half.
std::string_view leadingBytes(std::string_view text, std::size_t bytes);

/// The whole number a text spells: leading blanks (space, tab, CR, LF) are skipped, then the
/// decimal digits up to the first other character are read. A text without leading digits,
/// the empty text included, gives 0; a number too large for 64 bits gives the largest value.
std::int64_t integerValue(std::string_view text);

} // namespace qorvane
