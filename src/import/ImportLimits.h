#pragma once

#include <cstdint>

namespace qorvane::importlimits {

// Bounds that keep a hostile or broken file from costing unbounded memory or time. Each is
// far beyond what a real list of numbers needs.

/// Members of a .xlsx/.docx archive.
inline constexpr std::uint64_t kMaxZipEntries = 20000;
/// Uncompressed size of one archive member that is read (a sheet, the shared strings, the text).
inline constexpr std::uint64_t kMaxZipEntryBytes = 256ull << 20;
/// Uncompressed bytes read from one archive in all.
inline constexpr std::uint64_t kMaxZipTotalBytes = 512ull << 20;
/// Compression ratio past which a member is taken for a zip bomb (real XML stays below 100).
inline constexpr std::uint64_t kMaxZipRatio = 1000;

/// Cells of a .xls workbook, summed over its sheets' used ranges (the reader keeps them all).
inline constexpr std::uint64_t kMaxXlsCells = 8ull << 20;
/// Cells of one .xlsx sheet's used range and entries of its shared-string table.
inline constexpr std::uint64_t kMaxXlsxCells = 64ull << 20;
inline constexpr std::uint64_t kMaxSharedStrings = 16ull << 20;
/// XML of one .xlsx sheet row, parsed whole into a tree that takes several times its size.
/// Excel's widest row, 16,384 cells of numbers or shared strings, is under 1 MB.
inline constexpr std::uint64_t kMaxXlsxRowBytes = 8ull << 20;

/// Streams of a .xls/.doc compound file.
inline constexpr std::uint64_t kMaxStreamBytes = 256ull << 20;
/// Characters of a .doc's text, and pieces of its piece table.
inline constexpr std::uint64_t kMaxDocCharacters = 128ull << 20;
inline constexpr std::uint64_t kMaxDocPieces = 1ull << 20;

} // namespace qorvane::importlimits
