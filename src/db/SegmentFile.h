#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/NumberRules.h"

namespace qorvane {

/// A segment file is read whole, so it is refused past this size; the largest shared ones hold
/// every segment of the 1 prefix in a few megabytes.
inline constexpr std::uint64_t kMaxSegmentFileBytes = std::uint64_t(64) << 20;
/// And past this many entries (index entries of a phone.dat, data lines of a table).
inline constexpr std::size_t kMaxSegmentEntries = 2'000'000;

enum class SegmentFileFormat {
    /// The widely shared binary file: 4 bytes of version text, the little-endian offset of the
    /// index, records "省份|城市|邮编|区号" each ended by a NUL, then 9-byte index entries
    /// (segment, record offset, card type) in ascending order of segment.
    PhoneDat,
    /// Lines "号段,省份,城市[,运营商]" (comma or tab), UTF-8 or GBK, an optional header line.
    TextTable,
};

/// "phone.dat" or "text table", as the command line and 号段来源 name the format.
std::string_view segmentFileFormatName(SegmentFileFormat format);

/// A province and city as the file writes them, decoded to UTF-8 and trimmed.
struct SegmentPlace {
    std::string province;
    std::string city;

    bool operator==(const SegmentPlace&) const = default;
};

/// What a segment file says of one segment.
struct SegmentFileEntry {
    std::uint32_t segment = 0; ///< 1000000 to 1999999
    std::uint32_t place = 0;   ///< index into SegmentFile::places
    /// The carrier the file names (a virtual operator counts as its host); nullopt when it names
    /// none the program knows, and the prefixes of sys.ini decide.
    std::optional<Carrier> carrier;
};

struct SegmentFile {
    SegmentFileFormat format = SegmentFileFormat::TextTable;
    std::string version;                   ///< a phone.dat's four bytes of version text
    std::vector<SegmentPlace> places;      ///< each distinct place once, in order of first use
    std::vector<SegmentFileEntry> entries; ///< each segment once, in file order
};

/// Why a segment file was refused, naming the line or byte offset: in English for the command
/// line, in Chinese for the window.
struct SegmentFileError {
    std::string reason;
    std::string chineseReason;
};

struct SegmentFileRead {
    std::optional<SegmentFile> file; ///< set when the file was read whole and sound
    SegmentFileError error;          ///< why not, otherwise
};

/// Reads a segment file and tells its format by content: a text has no NUL byte (a UTF-16 one
/// starts with its byte order mark), a phone.dat has them in its header and after each record.
/// Anything damaged refuses the whole file: offsets outside the file, a truncated index, an
/// index out of order, a record without its NUL, a line that is not a seven-digit segment and a
/// name, a segment given twice with different places. Memory and time stay in proportion to
/// the file, which is bounded.
SegmentFileRead readSegmentFile(const std::filesystem::path& path);
/// The same for bytes in hand.
SegmentFileRead parseSegmentFile(std::string_view bytes);

} // namespace qorvane
