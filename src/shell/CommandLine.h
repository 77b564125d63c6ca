#pragma once

#include <string>
#include <vector>

#include "base/CommandIo.h"

namespace qorvane {

/// Runs `qorvane <command> args…`; `args` excludes the program name. Returns the exit code.
int runCommandLine(const std::vector<std::string>& args, CommandIo& io);

} // namespace qorvane
