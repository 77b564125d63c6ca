#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

/// The folder the data files live in (sys.ini, data.mdb, add.dat, and what the filter leaves).
/// Every reader and writer of a data file addresses it through file(); where the folder comes
/// from is decided once at start by chooseProgramDir.
class ProgramDir {
public:
    /// Why a folder is the program folder.
    enum class Source {
        Given,            ///< handed in by the caller (tests, tools)
        Option,           ///< --dir DIR
        CurrentDirectory, ///< the current directory holds sys.ini: the portable layout
        UserData,         ///< the per-user data folder, $XDG_DATA_HOME/qorvane
        NoHome,           ///< no sys.ini here and no home folder: the current directory after all
    };

    explicit ProgramDir(std::filesystem::path dir, Source source = Source::Given)
        : m_dir(std::move(dir))
        , m_source(source)
    {
    }

    const std::filesystem::path& path() const { return m_dir; }
    Source source() const { return m_source; }
    /// The path of a data file in the folder, e.g. file("sys.ini").
    std::filesystem::path file(const std::string& name) const;
    /// Why this folder, in words for --help ("given with --dir", …).
    std::string_view reason() const;
    /// Whether the program fills the folder from its templates: the per-user folder and a
    /// --dir folder are the program's to keep; a portable folder is the user's own.
    bool fillsFromTemplates() const
    {
        return m_source == Source::Option || m_source == Source::UserData;
    }

private:
    std::filesystem::path m_dir;
    Source m_source;
};

/// The data files the program ships templates of.
inline constexpr std::array<const char*, 3> kDataFileNames = {"sys.ini", "data.mdb", "add.dat"};

/// What the choice of folder depends on, apart so that tests can set it.
struct ProgramDirEnvironment {
    std::filesystem::path currentDirectory;
    std::string xdgDataHome; ///< $XDG_DATA_HOME; empty when unset
    std::string home;        ///< $HOME, else the user's entry in the password database

    /// This process's.
    static ProgramDirEnvironment ofProcess();
};

/// `--dir DIR` (made absolute) when given; else the current directory when it holds sys.ini;
/// else $XDG_DATA_HOME/qorvane, or ~/.local/share/qorvane when that is unset or not absolute.
ProgramDir chooseProgramDir(const std::optional<std::filesystem::path>& option,
                            const ProgramDirEnvironment& environment);

/// A leading `--dir DIR` or `--dir=DIR` taken off the front of a program's arguments.
struct ProgramDirOption {
    std::optional<std::filesystem::path> dir;
    std::vector<std::string> rest; ///< the arguments after it
    std::string error;             ///< set when --dir has no folder after it
};
ProgramDirOption takeProgramDirOption(std::vector<std::string> args);

/// Where the templates of the data files are: `share/qorvane` beside the executable (the build
/// tree), else `../share/qorvane` from it (an installation under any prefix). Empty when
/// neither holds data.mdb.
std::filesystem::path findTemplatesDir(const std::filesystem::path& executable);
/// The same for this process's executable.
std::filesystem::path findTemplatesDir();

/// For a folder that fillsFromTemplates(): creates it and copies each template it lacks. A
/// copy lands whole or not at all, and never replaces a file that appeared meanwhile (another
/// start of the program). Returns what went wrong, one sentence each; empty when all is well.
std::vector<std::string> fillFromTemplates(const ProgramDir& dir,
                                           const std::filesystem::path& templates);

} // namespace qorvane
