#pragma once

#include <span>
#include <string>

#include "base/CommandIo.h"
#include "websearch/CrawlTiming.h"

namespace qorvane {

/// `qorvane search TASK [--for SECONDS]`: runs the stored search task TASK without a window,
/// in the slot of its row, printing "NUMBER<TAB>URL" for every row found. Ends when the
/// producers are done and the queue is drained, after SECONDS, or on Ctrl-C, stopping cleanly;
/// then a line per walked engine on standard error. Exits 1 when not one page could be fetched.
int runSearchCommand(std::span<const std::string> args, CommandIo& io);

/// The same with other waits and bounds (tests shorten them).
int runSearchCommand(std::span<const std::string> args, CommandIo& io, const CrawlTiming& timing);

} // namespace qorvane
