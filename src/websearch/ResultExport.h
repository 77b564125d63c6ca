#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "base/Prompts.h"

namespace qorvane {

class SearchResults;

/// The name an export writes to: ".txt" is appended unless the name ends with exactly ".txt".
std::string exportFileName(std::string chosen);

/// Writes the numbers of the first `count` rows, one per line ended by CR LF, through a
/// temporary file renamed into place, and removes those rows only when the file was written.
/// Rows added meanwhile stay. Returns false (the rows kept) when the file could not be written.
bool writeResultNumbers(SearchResults& results, std::size_t count,
                        const std::filesystem::path& path, Progress& progress);

/// What the export of the shown result list needs to know of the page.
struct ResultExportRequest {
    SearchResults& results;
    bool haveCurrentTask = false;
    /// The current task is neither "停止" nor "完成".
    bool taskRunning = false;
    /// Stops the selected task by hand (its status becomes "停止中").
    std::function<void()> stopTask;
};

enum class ExportOutcome { NothingToExport, NoTask, Declined, Cancelled, Written, Failed };

/// The export of the 导出号码 button: asks, stops a running task on Yes, asks for a file name,
/// writes, and empties the list on success. A failed write is reported and keeps the rows.
ExportOutcome exportSearchResults(const ResultExportRequest& request, Prompts& prompts,
                                  Progress& progress);

} // namespace qorvane
