#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shell/CommandLine.h"

namespace qorvane::test {

struct CommandResult {
    int code;
    std::string out;
    std::string err;
};

/// Runs a headless command in-process, as `qorvane args…` started in `dir` with `input` on stdin.
inline CommandResult runCommand(std::vector<std::string> args, const std::string& input = {},
                                const std::filesystem::path& dir = ".")
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CommandIo io{in, out, err, ProgramDir(dir)};
    int code = runCommandLine(args, io);
    return {code, out.str(), err.str()};
}

} // namespace qorvane::test
