#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "base/CommandIo.h"

namespace qorvane {

class DirectorySearch;

/// `qorvane directory TASK --out FILE [--for SECONDS]`: runs the stored directory task without
/// a window until 完成数量 reaches 采集数量, or the crawler is done and the queue drained, or
/// SECONDS have passed, or Ctrl-C; then writes the records to FILE (.xlsx by that extension,
/// .xls otherwise) and prints how many it wrote. Ctrl-C or SIGTERM while it writes leaves no
/// file, temporary or not, and exits 130.
int runDirectoryCommand(std::span<const std::string> args, CommandIo& io);

/// Runs the task in `row` as the command does, the record parsers spaced as the window spaces
/// them. Returns when the run completed, drained, `limit` passed or `interrupted` became true.
void runDirectoryTask(DirectorySearch& search, std::size_t row,
                      std::optional<std::chrono::milliseconds> limit,
                      const std::atomic<bool>& interrupted);

} // namespace qorvane
