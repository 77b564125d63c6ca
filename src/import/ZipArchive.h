#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "import/ImportError.h"

struct zip;

namespace qorvane {

/// A zip archive opened for reading whose members are read within the bounds of
/// ImportLimits.h, so a zip bomb is refused before it is inflated.
class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// WrongFormat when the file is no zip archive, Damaged when it starts as one but libzip
    /// cannot make sense of it, CannotOpen only when it cannot be opened at all.
    ImportError open(const std::filesystem::path& path);

    bool contains(std::string_view name) const;

    /// Reads member `name` (case-insensitive) whole into `out`, or at most `limit` bytes of it:
    /// a larger member, a suspicious compression ratio or the archive's total past its bound
    /// gives TooLarge. A missing member gives WrongFormat.
    ImportError read(std::string_view name, std::string& out, std::uint64_t limit);

private:
    zip* m_zip = nullptr;
    std::uint64_t m_totalRead = 0;
};

} // namespace qorvane
