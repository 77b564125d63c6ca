#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "import/ImportError.h"

namespace qorvane {

/// A file's bytes for reading: mapped into memory when it is a regular file, so a file of
/// hundreds of megabytes is never copied; read into a buffer otherwise (a pipe, a device).
class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    /// Opens `path`; on failure bytes() stays empty.
    ImportError open(const std::filesystem::path& path);

    std::string_view bytes() const { return m_view; }

    /// Says `piece` (a part of bytes()) has been read: its pages leave this process's memory
    /// and come back from the page cache if it is read again.
    void release(std::string_view piece) const;

private:
    void* m_map = nullptr;
    std::size_t m_mapSize = 0;
    std::string m_buffer;
    std::string_view m_view;
};

} // namespace qorvane
