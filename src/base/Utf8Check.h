#pragma once

#include <string_view>

namespace qorvane {

/// True when `text` is valid UTF-8 by the rules of isValidUtf8 (no overlong forms, surrogates
/// or values past U+10FFFF), checked 16, 32 or 64 bytes at a time.
bool isUtf8(std::string_view text);

/// The vector checks, narrowest first. The widest the processor has is used, unless a test
/// limits it here (for the whole process) to check the others.
enum class Utf8Path { Scalar, Ssse3, Avx2, Avx512 };
void limitUtf8Path(Utf8Path widest);

} // namespace qorvane
