/*
 * Shared checks for headless commands: whether standard input is readable before io.in is read,
 * whether io.out took all writes, and loading sys.ini with a missing file allowed.
 */
#include "base/CommandIo.h"

#include <cerrno>
#include <ostream>
#include <sys/stat.h>

namespace qorvane {

std::error_code inputProblem(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::error_code(errno, std::generic_category());
    // fstat succeeds on a folder, so a folder is refused here.
    if (S_ISDIR(info.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    return {};
}

bool checkStandardInput(CommandIo& io)
{
    // -1 means io.in is not the process's standard input, so there is no descriptor to ask.
    if (io.inFd < 0)
        return true;
    const std::error_code problem = inputProblem(io.inFd);
    if (problem)
        io.err << "qorvane: cannot read standard input: " << problem.message() << '\n';
    return !problem;
}

bool finishOutput(CommandIo& io)
{
    io.out.flush();
    // The stream state also keeps any earlier failed write, not only this flush.
    if (io.out)
        return true;
    io.err << "qorvane: cannot write the output\n";
    return false;
}

std::optional<IniFile> readSettingsFile(CommandIo& io, bool* missing)
{
    const auto path = io.programDir.file("sys.ini");
    std::error_code error;
    IniFile ini = IniFile::load(path, &error);
    // Only no_such_file_or_directory sets it true; every other outcome sets it false.
    if (missing)
        *missing = error == std::errc::no_such_file_or_directory;
    if (error && error != std::errc::no_such_file_or_directory) {
        io.err << "qorvane: cannot read " << path.string() << ": " << error.message() << '\n';
        return std::nullopt;
    }
    return ini;
}

} // namespace qorvane
