#pragma once

#include "base/CommandIo.h"

namespace qorvane {

/// `qorvane data`: what the segment table covers (the data stamp, the segments of each prefix
/// from 130 to 199, where they came from). `qorvane data import FILE`: merges a segment file
/// (phone.dat or a text table) into it.
int runDataCommand(std::span<const std::string> args, CommandIo& io);

} // namespace qorvane
