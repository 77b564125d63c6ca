#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qorvane {

class Progress;

enum class WorkbookFormat {
    Xls,  ///< Excel 97-2003 (BIFF8 in an OLE2 compound file)
    Xlsx, ///< Office Open XML
};

/// Records a sheet holds at most; the next records start the next sheet.
inline constexpr std::size_t kRecordsPerSheet = 60000;

/// What goes into a workbook: the column titles (first row of every sheet) and `rowCount`
/// rows of texts, each fetched by `row` into the given vector.
struct WorkbookRows {
    std::vector<std::string> titles;
    std::size_t rowCount = 0;
    std::function<void(std::size_t row, std::vector<std::string>& cells)> row;
    /// Asked between rows and after the last when set: true abandons the workbook, and nothing
    /// is written.
    std::function<bool()> stopRequested;
};

/// Writes the rows as sheets "Sheet1", "Sheet2" … of at most `perSheet` records each, every
/// cell a text. Exactly a multiple of `perSheet` records leaves a last sheet with titles only.
/// The file is written under a temporary name and renamed into place, so a failure leaves no
/// half file and keeps an earlier one. `progress` runs in hundreds of rows.
bool writeWorkbook(const std::filesystem::path& path, WorkbookFormat format,
                   const WorkbookRows& rows, Progress& progress,
                   std::size_t perSheet = kRecordsPerSheet);

/// The export's file name rule: a name ending in ".xlsx" is an xlsx workbook; any other name
/// that does not end in exactly ".xls" gets ".xls" appended.
std::string workbookFileName(std::string name, WorkbookFormat& format);

} // namespace qorvane
