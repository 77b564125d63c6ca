#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "base/ProgramDir.h"

namespace qorvane {

/// The standard streams and folder a headless command works with.
struct CommandIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    ProgramDir programDir;
};

/// One headless command: gets the arguments after its name, returns the exit code.
using CommandHandler = int (*)(std::span<const std::string> args, CommandIo& io);

} // namespace qorvane
