#pragma once

#include <string_view>

namespace qorvane {

/// True when `text` is valid UTF-8 by the rules of isValidUtf8 (no overlong forms, surrogates
/// or values past U+10FFFF), checked 16 or 32 bytes at a time.
bool isUtf8(std::string_view text);

} // namespace qorvane
