#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace qorvane {

/// The whole file, or nullopt when it cannot be read (missing, a folder, no permission, a read
/// error); `error`, if given, then says why.
std::optional<std::string> readFileBytes(const std::filesystem::path& path,
                                         std::error_code* error = nullptr);

/// Writes `bytes` to a temporary file beside `path` and renames it into place, so a failed
/// write never leaves half a file and never harms an earlier one. Returns false on failure.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// For writers that take a file name (a database, a workbook library): calls `write` with a
/// fresh temporary name beside `path`, renames it into place when `write` returns true, and
/// removes it otherwise (also when `write` throws). Returns whether `path` now holds the result.
bool writeThroughTemporary(
    const std::filesystem::path& path,
    const std::function<bool(const std::filesystem::path& temporary)>& write);

/// Writes a file piece by piece through the same temporary-then-rename steps.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path path);
    ~AtomicFileWriter(); // discards the temporary file unless commit() succeeded
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool write(std::string_view bytes);
    /// Flushes, closes and renames into place. Returns false if any step (or a write) failed.
    bool commit();

private:
    std::filesystem::path m_path;
    std::filesystem::path m_tempPath;
    int m_fd = -1;
    bool m_failed = false;
    std::string m_buffer;
    bool flushBuffer();
};

} // namespace qorvane
