#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "base/IniFile.h"
#include "base/ProgramDir.h"

namespace qorvane {

/// The standard streams and folder a headless command works with.
struct CommandIo {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    ProgramDir programDir;
    /// The descriptor `in` reads when it is the process's standard input, else -1. What a
    /// stream cannot tell, such as a folder given as input, is asked of it.
    int inFd = -1;
};

/// One headless command: gets the arguments after its name, returns the exit code.
using CommandHandler = int (*)(std::span<const std::string> args, CommandIo& io);

/// Why the descriptor `fd` cannot be read as input: is_a_directory for a folder, or what
/// fstat says (bad_file_descriptor for a closed one); no error for anything else.
std::error_code inputProblem(int fd);

/// Whether a command may read io.in: false, after "qorvane: cannot read standard input: why",
/// when io.inFd is a folder or no open descriptor.
bool checkStandardInput(CommandIo& io);

/// Flushes io.out. False, after "qorvane: cannot write the output", when any write to it
/// failed: output lost to a full disk must not pass for success.
bool finishOutput(CommandIo& io);

/// sys.ini of the program folder, for a command that uses the settings. A missing file gives
/// an empty INI and sets `*missing`; one that cannot be read (a folder, no permission) prints
/// "qorvane: cannot read PATH: why" and gives nullopt. One too large to read gives an empty INI
/// whose tooLarge() is set, for the command to warn as fits it.
std::optional<IniFile> readSettingsFile(CommandIo& io, bool* missing = nullptr);

} // namespace qorvane
