// qorvane: a headless command when given arguments; without them, the desktop window, which
// lives in its own executable so that commands never load a GUI library.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "shell/CommandLine.h"

namespace {

constexpr const char* kDesktopName = "qorvane-desktop";

/// Replaces this process with the desktop executable installed beside it.
int startDesktop(char** argv)
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path desktop =
        error ? std::filesystem::path(kDesktopName) : self.parent_path() / kDesktopName;
    argv[0] = const_cast<char*>(kDesktopName);
    ::execv(desktop.c_str(), argv);
    std::cerr << "qorvane: cannot start the desktop window " << desktop.string() << ": "
              << std::strerror(errno) << '\n';
    return 127;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc <= 1)
        return startDesktop(argv);
    qorvane::CommandIo io{std::cin, std::cout, std::cerr, qorvane::ProgramDir::current(),
                          STDIN_FILENO};
    return qorvane::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), io);
}
