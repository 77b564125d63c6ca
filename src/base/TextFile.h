#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace qorvane {

/// The whole file, or nullopt when it cannot be read (missing, a folder, no permission, a read
/// error); `error`, if given, then says why. At most `maxBytes` + 1 bytes are read: a result
/// longer than `maxBytes` is a file past the caller's bound, and an endless device costs no more.
std::optional<std::string> readFileBytes(const std::filesystem::path& path,
                                         std::error_code* error = nullptr,
                                         std::size_t maxBytes = SIZE_MAX);

/// Why a write refused its path, beside the system's own reasons (errno).
enum class WriteRefusal {
    NotRegularFile = 1, ///< a FIFO, a device or a socket: renaming over it would replace it
};
std::error_code make_error_code(WriteRefusal refusal);

/// Where a file written to `path` lands: `path` itself, or the file a symbolic link there
/// names (through a chain of links, as a shell's redirection follows them). Empty, with `error`
/// set, when what is there is not a regular file (a folder, a FIFO, a device, a socket) or the
/// links loop; a name not yet taken is fine.
std::filesystem::path writeDestination(const std::filesystem::path& path, std::error_code& error);

/// Why a file could not be written to `path` as the writers below write it, found before the
/// work that would make it: what writeDestination refuses, or a destination whose folder is
/// missing or not writable. Empty when it can be tried.
std::error_code writeProblem(const std::filesystem::path& path);

/// Writes `bytes` to a temporary file beside `path` and renames it into place, so a failed
/// write never leaves half a file and never harms an earlier one. Returns false on failure.
/// Every writer below writes through a symbolic link to its target, keeps an existing file's
/// permission bits, and refuses what is not a regular file (see writeDestination).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// For writers that take a file name (a database, a workbook library): calls `write` with a
/// fresh temporary name beside `path`, renames it into place when `write` returns true, and
/// removes it otherwise (also when `write` throws). Returns whether `path` now holds the result;
/// `error`, if given, says why not when the system or writeDestination told (else it is empty).
bool writeThroughTemporary(const std::filesystem::path& path,
                           const std::function<bool(const std::filesystem::path& temporary)>& write,
                           std::error_code* error = nullptr);

/// Makes `path` unless a file of that name is there or appears meanwhile (another start of the
/// program making it too): `fill` writes the content under a temporary name beside it, which is
/// then linked into place, so nothing at `path` is replaced or seen half written. False when
/// `fill` failed (it says why itself; `error` is then empty) or the system refused (`error`).
bool createFileOnce(const std::filesystem::path& path,
                    const std::function<bool(const std::filesystem::path& temporary)>& fill,
                    std::error_code& error);

/// Removes the temporary files of the writes still under way, whose writes then fail, and makes
/// no new one from then on: for a program that ends at once (std::_Exit) while threads still
/// write. Safe from any thread.
void removeUnfinishedTemporaryFiles();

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
    /// Why the first step that failed did, when the system or writeDestination told.
    std::error_code error() const { return m_error; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_tempPath;
    int m_fd = -1;
    bool m_failed = false;
    std::error_code m_error;
    std::string m_buffer;
    bool flushBuffer();
    void fail(std::error_code error);
};

} // namespace qorvane

template <> struct std::is_error_code_enum<qorvane::WriteRefusal> : std::true_type {
};
