#pragma once

#include <iosfwd>
#include <optional>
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

/// The bytes of FILE, or of standard input when `file` is empty or "-". On failure prints
/// "qorvane: cannot read FILE" to io.err and returns nullopt.
std::optional<std::string> readCommandInput(const std::string& file, CommandIo& io);

} // namespace qorvane
