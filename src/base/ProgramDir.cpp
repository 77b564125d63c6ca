/*
 * Decides which folder holds the program's data files, and fills that folder from the installed
 * templates. takeProgramDirOption takes a leading --dir off the arguments; chooseProgramDir weighs
 * it against the process's surroundings, gathered by ProgramDirEnvironment::ofProcess, and records
 * in the Source why the folder was chosen. findTemplatesDir locates the templates from the
 * executable's place, and fillFromTemplates creates the folder and copies in each data file it
 * lacks through createFileOnce, so that a copy never lands half-written or over an existing file.
 */
#include "base/ProgramDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "base/TextFile.h"

namespace qorvane {
namespace {

constexpr std::string_view kFolderName = "qorvane";
constexpr std::string_view kOption = "--dir";

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFromPasswordDatabase()
{
    // A failed lookup, or an entry without a home folder, gives the empty text, which
    // chooseProgramDir treats as no home.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

bool hasTemplates(const std::filesystem::path& dir)
{
    std::error_code ec;
    // Only data.mdb marks a template folder; an error reading its status counts as absent.
    return std::filesystem::is_regular_file(dir / "data.mdb", ec);
}

/// Copies `from` to `to` unless `to` exists: through a temporary file beside it, linked into
/// place, so that neither half a file nor a second copy over a file in use can result.
std::string copyIfMissing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code ec;
    if (std::filesystem::exists(to, ec))
        return {};
    if (!std::filesystem::is_regular_file(from, ec))
        return "no template " + from.string();
    std::string failure;
    std::error_code error;
    if (createFileOnce(
            to,
            [&](const std::filesystem::path& temporary) {
                std::error_code copied;
                // The temporary name already exists as an empty file when this runs, so the copy
                // must be allowed to overwrite it.
                if (std::filesystem::copy_file(
                        from, temporary, std::filesystem::copy_options::overwrite_existing, copied))
                    return true;
                failure = "cannot copy " + from.string() + " to " + to.parent_path().string() +
                          ": " + copied.message();
                return false;
            },
            error))
        return {};
    if (!failure.empty())
        return failure;
    // With no copy message and no error code, the temporary file could not be made for lack of a
    // free name, and the folder is what gets blamed.
    return error ? "cannot create " + to.string() + ": " + error.message()
                 : "cannot write in " + to.parent_path().string();
}

} // namespace

std::filesystem::path ProgramDir::file(const std::string& name) const
{
    // Linux paths are bytes and our texts are UTF-8 already.
    return m_dir / name;
}

std::string_view ProgramDir::reason() const
{
    switch (m_source) {
    case Source::Given:
        return "given";
    case Source::Option:
        return "given with --dir";
    case Source::CurrentDirectory:
        return "the current directory holds sys.ini";
    case Source::UserData:
        return "the per-user data folder, as the current directory holds no sys.ini";
    case Source::NoHome:
        return "the current directory, as there is no home folder";
    }
    // Reached only for a value outside the enumeration.
    return {};
}

ProgramDirEnvironment ProgramDirEnvironment::ofProcess()
{
    ProgramDirEnvironment environment;
    std::error_code ec;
    environment.currentDirectory = std::filesystem::current_path(ec);
    if (ec)
        environment.currentDirectory = ".";
    environment.xdgDataHome = environmentValue("XDG_DATA_HOME");
    environment.home = environmentValue("HOME");
    if (environment.home.empty())
        environment.home = homeFromPasswordDatabase();
    return environment;
}

ProgramDir chooseProgramDir(const std::optional<std::filesystem::path>& option,
                            const ProgramDirEnvironment& environment)
{
    using Source = ProgramDir::Source;
    // An absolute option replaces the current directory in the join; a relative one is resolved
    // against it: "/home/u/w" and "../d" give "/home/u/d".
    if (option)
        return ProgramDir((environment.currentDirectory / *option).lexically_normal(),
                          Source::Option);
    std::error_code ec;
    // An error while checking counts as no sys.ini.
    if (std::filesystem::exists(environment.currentDirectory / "sys.ini", ec))
        return ProgramDir(environment.currentDirectory, Source::CurrentDirectory);
    // The base directory specification ignores a relative value.
    const std::filesystem::path xdg = environment.xdgDataHome;
    // XDG_DATA_HOME="data" is relative, so the choice falls through to the home folder.
    if (xdg.is_absolute())
        return ProgramDir(xdg / kFolderName, Source::UserData);
    const std::filesystem::path home = environment.home;
    if (home.is_absolute())
        return ProgramDir(home / ".local" / "share" / kFolderName, Source::UserData);
    return ProgramDir(environment.currentDirectory, Source::NoHome);
}

ProgramDirOption takeProgramDirOption(std::vector<std::string> args)
{
    ProgramDirOption result;
    std::size_t used = 0;
    // Only the first argument is looked at: a --dir later on stays in rest, as does "--directory",
    // which neither matches "--dir" nor starts with "--dir=".
    if (!args.empty() && args[0] == kOption) {
        // The word after --dir is taken as the folder even if it starts with '-'; only its absence
        // or emptiness is an error, and rest then stays empty.
        if (args.size() < 2 || args[1].empty()) {
            result.error = "--dir needs a folder";
            return result;
        }
        result.dir = args[1];
        used = 2;
    } else if (!args.empty() && args[0].starts_with(std::string(kOption) + "=")) {
        const std::string value = args[0].substr(kOption.size() + 1);
        if (value.empty()) {
            result.error = "--dir needs a folder";
            return result;
        }
        result.dir = value;
        used = 1;
    }
    result.rest.assign(std::make_move_iterator(args.begin() + static_cast<std::ptrdiff_t>(used)),
                       std::make_move_iterator(args.end()));
    return result;
}

std::filesystem::path findTemplatesDir(const std::filesystem::path& executable)
{
    const std::filesystem::path bin = executable.parent_path();
    for (const std::filesystem::path& candidate :
         {bin / "share" / kFolderName, bin / ".." / "share" / kFolderName}) {
        if (hasTemplates(candidate))
            return candidate.lexically_normal();
    }
    return {};
}

std::filesystem::path findTemplatesDir()
{
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running executable; when it cannot be read, no
    // templates are found.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : findTemplatesDir(self);
}

std::vector<std::string> fillFromTemplates(const ProgramDir& dir,
                                           const std::filesystem::path& templates)
{
    std::vector<std::string> problems;
    std::error_code ec;
    std::filesystem::create_directories(dir.path(), ec);
    // A path that exists but is no folder can leave ec empty, so the message then falls back to
    // the text for ENOTDIR.
    if (ec || !std::filesystem::is_directory(dir.path(), ec)) {
        problems.push_back("cannot create the program folder " + dir.path().string() + ": " +
                           (ec ? ec.message() : std::strerror(ENOTDIR)));
        return problems;
    }
    if (templates.empty()) {
        // Without templates only the files already there can serve.
        bool missing = false;
        for (const char* name : kDataFileNames)
            missing = missing || !std::filesystem::exists(dir.file(name), ec);
        if (missing)
            problems.push_back("cannot find the installed data files (share/qorvane) to fill " +
                               dir.path().string());
        return problems;
    }
    // Each file is tried even after another failed, so every problem is reported together.
    for (const char* name : kDataFileNames) {
        if (std::string problem = copyIfMissing(templates / name, dir.file(name)); !problem.empty())
            problems.push_back(std::move(problem));
    }
    return problems;
}

} // namespace qorvane
