#pragma once

#include "app/ProgramDir.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace qorvane {

/// The standard streams and folder a headless command works with.
struct CommandIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    ProgramDir programDir;
};

/// Runs `qorvane <command> args…`; `args` excludes the program name. Returns the exit code.
int runCommandLine(const std::vector<std::string>& args, CommandIo& io);

} // namespace qorvane
