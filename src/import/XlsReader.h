#pragma once

#include <filesystem>

#include "import/ImportError.h"
#include "import/TextSink.h"

namespace qorvane {

/// Reads an Excel 97–2003 workbook (.xls) through libfreexl: for each worksheet in order,
/// sheet(rows), then every non-empty cell from A1 to its last used row and column, row by row.
/// Text cells give their text, numbers their integer digits, dates their ISO text. The
/// workbook's records are checked first (libgsf), so huge dimensions, broken records and
/// password protection are refused before freexl allocates anything.
ImportError readXls(const std::filesystem::path& path, TextSink& sink);

} // namespace qorvane
