#pragma once

#include "base/CommandIo.h"

namespace qorvane {

/// `qorvane generate SEGMENT…`: the 10,000 numbers of each 7-digit segment, segment by segment
/// in the order given, one per line. With no arguments the segments are read from standard
/// input, separated by blanks or line breaks. A text that is not seven digits is refused before
/// anything is printed.
int runGenerateCommand(std::span<const std::string> args, CommandIo& io);

} // namespace qorvane
