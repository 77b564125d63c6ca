#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

/// Builds the "Workbook" stream of an Excel 97-2003 (BIFF8) file whose cells are all texts:
/// the workbook globals (fonts, cell formats, sheet list, shared strings) and one worksheet
/// substream per sheet, each cell a LABELSST record into the shared string table.
class Biff8Workbook {
public:
    /// Longest cell text Excel keeps, in UTF-16 units; longer texts are cut.
    static constexpr std::size_t kMaxCellChars = 32767;
    /// Rows a BIFF8 sheet can hold.
    static constexpr std::size_t kMaxRows = 65536;
    static constexpr std::size_t kMaxColumns = 256;

    /// Starts a new sheet; following rows go into it.
    void addSheet(std::string_view name);
    /// Appends a row of texts (UTF-8) to the last sheet. Returns false when the sheet is full.
    bool addRow(const std::vector<std::string>& cells);

    std::size_t sheetCount() const { return m_sheets.size(); }
    std::size_t uniqueStrings() const { return m_offsets.size(); }

    /// Writes the workbook as the "Workbook" stream of an OLE2 compound file at `path`,
    /// through a temporary name renamed into place. Returns false on failure.
    bool write(const std::filesystem::path& path) const;

private:
    struct Sheet {
        std::u16string name;
        std::string cells; ///< LABELSST records
        std::uint32_t rows = 0;
        std::uint16_t columns = 0;
    };

    /// The index of `text` in the shared string table, added when new.
    std::uint32_t stringIndex(std::u16string_view text);
    std::u16string_view string(std::uint32_t index) const;
    void growSlots();
    std::string globals(const std::vector<std::uint32_t>& sheetOffsets) const;
    std::string sheetHead(const Sheet& sheet) const;
    std::string sheetTail(bool first) const;

    std::vector<Sheet> m_sheets;
    // The shared strings, each once: their characters one after another in one arena, and an
    // open-addressing table of their indices (a node per string would weigh more than the text).
    std::u16string m_arena;
    std::vector<std::uint32_t> m_offsets; ///< where string i starts in the arena
    std::vector<std::uint32_t> m_slots;   ///< string index + 1, or 0 for a free slot
    std::uint64_t m_cellCount = 0;
};

} // namespace qorvane
