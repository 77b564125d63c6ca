#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qorvane {

/// What an export did. A number counts as exported only once its whole file has been written
/// and renamed into place; the numbers of a file that failed stay in the list.
struct ExportResult {
    /// Consuming modes: for every item of the list as it was at the start, whether it went
    /// into a file that was written completely. Empty for mode 1 and when nothing was written.
    std::vector<bool> exported;
    std::size_t exportedCount = 0;
    /// The items the mode chose for its files, written or not (0: nothing met the criterion).
    std::size_t chosen = 0;
    std::size_t filesWritten = 0;
    /// The paths of the files that could not be written, in the order they were tried.
    std::vector<std::string> failedFiles;
    /// The export was told to stop; the numbers of the files not yet written stay.
    bool stopped = false;
    /// Region: why 手机分类 could not be read. Every region is known before the first file is
    /// written, so then no file was.
    std::string regionError;

    bool failed() const { return !failedFiles.empty(); }
};

} // namespace qorvane
