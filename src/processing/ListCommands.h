#pragma once

#include "base/CommandIo.h"

namespace qorvane {

// Headless list commands: items one per line from FILE or standard input (LF or CR LF),
// printed one per line with LF. The same operations as the buttons of the processing page.

/// qorvane dedupe [FILE]: the first copy of every item, in order.
int runDedupeCommand(std::span<const std::string> args, CommandIo& io);
/// qorvane sort [FILE]: ascending text order.
int runSortCommand(std::span<const std::string> args, CommandIo& io);
/// qorvane shuffle [FILE]: a uniformly random order.
int runShuffleCommand(std::span<const std::string> args, CommandIo& io);
/// qorvane clean [FILE]: the items that pass the may-be-mobile test of ./sys.ini.
int runCleanCommand(std::span<const std::string> args, CommandIo& io);
/// qorvane filter AGAINST [FILE]: for every line of AGAINST (its last 11 bytes), the first
/// equal item is removed.
int runFilterCommand(std::span<const std::string> args, CommandIo& io);

} // namespace qorvane
