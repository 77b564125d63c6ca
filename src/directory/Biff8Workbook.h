#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
    std::size_t uniqueStrings() const { return m_strings.size(); }

    /// The whole stream.
    std::string stream() const;

    /// Writes `stream` as the "Workbook" stream of an OLE2 compound file at `path`, through a
    /// temporary name renamed into place. Returns false on failure.
    static bool writeFile(const std::string& path, std::string_view stream);

private:
    struct Sheet {
        std::u16string name;
        std::string cells; ///< LABELSST records
        std::uint32_t rows = 0;
        std::uint16_t columns = 0;
    };

    std::uint32_t stringIndex(std::string_view text);
    std::string globals(const std::vector<std::uint32_t>& sheetOffsets) const;
    std::string sheetStream(const Sheet& sheet, bool first) const;

    std::vector<Sheet> m_sheets;
    std::vector<std::u16string> m_strings;
    std::unordered_map<std::string, std::uint32_t> m_stringIndex;
    std::uint64_t m_cellCount = 0;
};

} // namespace qorvane
