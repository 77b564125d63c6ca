// qorvane: a headless command when given arguments; without them, the desktop window, which
// lives in its own executable so that commands never load a GUI library.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "db/DataUpgrade.h"
#include "shell/CommandLine.h"

namespace {

constexpr const char* kDesktopName = "qorvane-desktop";

/// Replaces this process with the desktop executable installed beside it, which gets the same
/// arguments (a leading --dir DIR among them).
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
    qorvane::ProgramDirOption option =
        qorvane::takeProgramDirOption(std::vector<std::string>(argv + 1, argv + argc));
    if (!option.error.empty()) {
        std::cerr << "qorvane: " << option.error << " (see qorvane --help)\n";
        return 2;
    }
    if (option.rest.empty())
        return startDesktop(argv);
    const qorvane::ProgramDir dir =
        qorvane::chooseProgramDir(option.dir, qorvane::ProgramDirEnvironment::ofProcess());
    if (const auto use = qorvane::programDirUse(option.rest.front());
        use != qorvane::ProgramDirUse::None) {
        // Opening data.mdb to compare stamps costs a command that never reads it a megabyte.
        const auto check = use == qorvane::ProgramDirUse::Database ? qorvane::UpgradeCheck::Run
                                                                   : qorvane::UpgradeCheck::Skip;
        for (const std::string& problem :
             qorvane::prepareProgramDir(dir, qorvane::findTemplatesDir(), check))
            std::cerr << "qorvane: " << problem << '\n';
    }
    qorvane::CommandIo io{std::cin, std::cout, std::cerr, dir, STDIN_FILENO};
    return qorvane::runCommandLine(option.rest, io);
}
