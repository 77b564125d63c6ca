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
/// `inFd`, if not -1, stands for the descriptor behind standard input.
inline CommandResult runCommand(std::vector<std::string> args, const std::string& input = {},
                                const std::filesystem::path& dir = ".", int inFd = -1)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CommandIo io{in, out, err, ProgramDir(dir), inFd};
    int code = runCommandLine(args, io);
    return {code, out.str(), err.str()};
}

/// A stream buffer that takes no byte, as a full disk (/dev/full) does.
class FullDevice : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

/// runCommand with standard output on a device that takes nothing.
inline CommandResult runCommandIntoFullDevice(std::vector<std::string> args,
                                              const std::string& input = {},
                                              const std::filesystem::path& dir = ".")
{
    std::istringstream in(input);
    FullDevice device;
    std::ostream out(&device);
    std::ostringstream err;
    CommandIo io{in, out, err, ProgramDir(dir)};
    int code = runCommandLine(args, io);
    return {code, {}, err.str()};
}

} // namespace qorvane::test
