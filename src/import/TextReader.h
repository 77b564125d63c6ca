#pragma once

#include <filesystem>
#include <string_view>

#include "base/Encoding.h"
#include "import/ImportError.h"
#include "import/TextSink.h"

namespace qorvane {

/// The encoding decodeText would choose for `bytes` (a BOM, UTF-16 without one, UTF-8, then
/// uchardet with GB18030 as the fallback), without its slow whole-text UTF-8 check.
TextEncoding textEncodingOf(std::string_view bytes);

/// Hands `bytes`, a text in any encoding, to `sink` as UTF-8 running text, a few megabytes at a
/// time: UTF-8 as it stands, other encodings converted piece by piece.
ImportError readTextBytes(std::string_view bytes, TextSink& sink);

/// readTextBytes over a file's bytes, mapped rather than copied.
ImportError readTextFile(const std::filesystem::path& path, TextSink& sink);

} // namespace qorvane
