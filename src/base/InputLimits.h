#pragma once

#include <cstddef>

namespace qorvane::inputlimits {

// Bounds on the text inputs of the commands and the settings, so that a hostile or broken
// input costs bounded memory and ends promptly. Import formats have their own bounds
// (import/ImportLimits.h).

/// One line of a list (after decoding to UTF-8). A number, even with a name and an address
/// beside it, is far shorter; a longer line is refused, so that one endless line (a device, a
/// file without line breaks) ends the command instead of filling memory.
inline constexpr std::size_t kMaxListLineBytes = std::size_t(64) << 10;

/// An INI file (sys.ini is a few kilobytes). A larger one is not read: its settings count as
/// missing, and it is never written over.
inline constexpr std::size_t kMaxIniBytes = std::size_t(1) << 20;

} // namespace qorvane::inputlimits
