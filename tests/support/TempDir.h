#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qorvane::test {

/// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path file(std::string_view name) const { return m_path / name; }
    /// Writes `bytes` to `name` and returns its path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;
    /// The file's bytes, or the empty text when it cannot be read.
    std::string read(std::string_view name) const;

private:
    std::filesystem::path m_path;
};

} // namespace qorvane::test
