#pragma once

#include <filesystem>
#include <stop_token>
#include <string_view>

#include "base/Prompts.h"
#include "import/ImportError.h"
#include "import/ImportFormat.h"
#include "numbers/NumberList.h"
#include "numbers/NumberScanner.h"

namespace qorvane {

/// The numbers one import found, in order, or the reason it found none.
struct ImportResult {
    NumberList numbers;
    ImportError error = ImportError::None;
};

/// Reads `path` as `format` and runs the extraction routine with `rule` over it, off the UI thread
/// if need be. A failed file gives no numbers. Progress: for a workbook, each sheet sets the
/// maximum to its row count and each non-empty cell the position to its row; other sources show a
/// moving bar (maximum 0). Ends with position 0. A stop request ends it early with Stopped.
ImportResult importNumbers(const std::filesystem::path& path, ImportFormat format,
                           const RecognitionRule& rule, Progress& progress,
                           std::stop_token stop = {});

/// The same for a text already in memory (the clipboard's, say), in any encoding.
ImportResult importNumbersFromText(std::string_view text, const RecognitionRule& rule,
                                   Progress& progress, std::stop_token stop = {});

/// The export file's name: the chosen name with ".txt" added unless it ends in exactly ".txt"
/// (so "a.TXT" becomes "a.TXT.txt").
std::filesystem::path exportFileName(const std::string& chosen);

} // namespace qorvane
