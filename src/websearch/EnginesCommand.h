#pragma once

#include <span>
#include <string>

#include "base/CommandIo.h"
#include "crawl/FetchLimits.h"

namespace qorvane {

/// `qorvane engines`: the engines of engines.ini with their state; `engines test NAME KEYWORD`
/// fetches the first result page of KEYWORD at NAME and prints the addresses its definition
/// selects, or that the page was a verification page, or why the fetch failed (exit 1 unless
/// addresses were selected); `engines --reset` writes the shipped file again, keeping the old
/// one as engines.ini.bak.
int runEnginesCommand(std::span<const std::string> args, CommandIo& io);

/// The same with other fetch bounds (tests shorten them).
int runEnginesCommand(std::span<const std::string> args, CommandIo& io, const FetchLimits& limits);

} // namespace qorvane
