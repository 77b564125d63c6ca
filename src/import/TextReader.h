#pragma once

#include <filesystem>
#include <string_view>

#include "base/Encoding.h"
#include "import/ImportError.h"
#include "import/InputFile.h"
#include "import/TextSink.h"

namespace qorvane {

/// The encoding decodeText would choose for `bytes` (a BOM, UTF-16 without one, UTF-8, then
/// uchardet with GB18030 as the fallback), judged from the first megabyte as readTextFrom does
/// at its start.
TextEncoding textEncodingOf(std::string_view bytes);

/// Hands the text `source` holds, in any encoding, to `sink` as UTF-8 running text, a piece at a
/// time as it is read (in one pass, files and pipes alike): UTF-8 as it stands, other encodings
/// converted piece by piece. The first megabyte tells the encoding. A text taken for UTF-8 is
/// checked piece by piece, and from the first line that is not UTF-8 on it is read as GB18030.
ImportError readTextFrom(ByteSource& source, TextSink& sink);

/// readTextFrom over a text already in memory.
ImportError readTextBytes(std::string_view bytes, TextSink& sink);

/// readTextFrom over a file, a FIFO or a device, read in blocks.
ImportError readTextFile(const std::filesystem::path& path, TextSink& sink);

} // namespace qorvane
