#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/CommandIo.h"

namespace qorvane {

/// Runs `qorvane <command> args…`; `args` excludes the program name. Returns the exit code.
int runCommandLine(const std::vector<std::string>& args, CommandIo& io);

/// What a command does with the program folder, which must be ready before it runs.
enum class ProgramDirUse {
    None,     ///< --help, --version: they only speak of it
    Files,    ///< reads or writes its files
    Database, ///< also reads data.mdb, whose shipped data must be up to date first
};
ProgramDirUse programDirUse(std::string_view name);

} // namespace qorvane
