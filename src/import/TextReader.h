#pragma once

#include <filesystem>
#include <string_view>

#include "base/Encoding.h"
#include "import/ImportError.h"
#include "import/InputFile.h"
#include "import/TextSink.h"

namespace qorvane {

/// What detectEncoding says of the first megabyte of `bytes` (whole characters of it).
TextEncoding textEncodingOf(std::string_view bytes);

/// Hands the text `source` holds, in any encoding, to `sink` as UTF-8 running text, a piece at a
/// time as it is read (in one pass, files and pipes alike), decoded as TextDecoder decodes it:
/// UTF-16 when its start says so, else line by line, UTF-8 as it stands and other lines as
/// GB18030. A large file whose sink works line by line is worked on by several threads while
/// its lines are UTF-8 (readLineStretches); a thread that cannot be started leaves one pass.
ImportError readTextFrom(ByteSource& source, TextSink& sink);

/// readTextFrom over a text already in memory.
ImportError readTextBytes(std::string_view bytes, TextSink& sink);

/// readTextFrom over a file, a FIFO or a device, read in blocks.
ImportError readTextFile(const std::filesystem::path& path, TextSink& sink);

} // namespace qorvane
