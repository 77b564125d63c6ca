#pragma once

#include <filesystem>
#include <vector>

#include "base/Prompts.h"
#include "import/ImportError.h"
#include "import/TextSink.h"

namespace qorvane {

/// The kinds of file numbers are imported from.
enum class ImportFormat { Text, Xls, Xlsx, Doc, Docx };

/// The kind a file's name says (.xls, .xlsx, .doc, .docx in any case); every other name is
/// taken for text.
ImportFormat importFormatOf(const std::filesystem::path& path);

/// What the page's buttons ask for: a text file, a workbook, a document.
enum class ImportSource { Text, Excel, Word };

/// The file dialog's filter for a source: the old caption, also accepting the newer extension.
std::vector<FileFilter> importFilters(ImportSource source);

/// The format to read a file chosen for `source` as: by its extension, the older format when
/// the extension names neither (a workbook renamed to .XLS.bak is still tried as .xls).
ImportFormat importFormatFor(ImportSource source, const std::filesystem::path& path);

/// Reads `path` as `format` into `sink`. On an error the sink may have received some pieces;
/// the caller drops them.
ImportError readImportFile(const std::filesystem::path& path, ImportFormat format, TextSink& sink);

} // namespace qorvane
