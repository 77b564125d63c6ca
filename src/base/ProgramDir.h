#pragma once

#include <filesystem>
#include <string>

namespace qorvane {

/// The folder the data files live in: the current directory when the program started.
class ProgramDir {
public:
    /// Takes the current directory now.
    static ProgramDir current();
    explicit ProgramDir(std::filesystem::path dir)
        : m_dir(std::move(dir))
    {
    }

    const std::filesystem::path& path() const { return m_dir; }
    /// The path of a data file in the folder, e.g. file("sys.ini").
    std::filesystem::path file(const std::string& name) const;

private:
    std::filesystem::path m_dir;
};

} // namespace qorvane
