#pragma once

#include <filesystem>

#include "import/ImportError.h"
#include "import/TextSink.h"

namespace qorvane {

/// Reads an Excel 2007+ workbook (.xlsx) through libzip and pugixml: for each worksheet in the
/// workbook's order, sheet(rows), then every non-empty cell row by row, column by column.
/// Shared and inline strings are read as their text, numbers as their integer digits, other
/// cells as their stored value.
ImportError readXlsx(const std::filesystem::path& path, TextSink& sink);

} // namespace qorvane
