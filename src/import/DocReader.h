#pragma once

#include <filesystem>

#include "import/ImportError.h"
#include "import/TextSink.h"

namespace qorvane {

/// Reads the text of a Word 97–2003 document (.doc) through libgsf: the FIB names the table
/// stream and the piece table (CLX, PlcPcd), whose pieces are read from the WordDocument
/// stream as 8-bit (cp1252) or UTF-16 text. Paragraph marks become line feeds; field codes are
/// left out, their results kept.
ImportError readDoc(const std::filesystem::path& path, TextSink& sink);

} // namespace qorvane
