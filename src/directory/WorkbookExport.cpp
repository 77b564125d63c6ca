/*
 * Writes export rows into an .xls or .xlsx workbook, cut into sheets of at most `perSheet` records
 * that each open with the titles row. writeWorkbook picks a writer by format, and both writers
 * hand their own sheet and row callbacks to walkSheets. walkSheets pulls the rows one at a time
 * through `rows.row`, asks `stopRequested` before each row and reports progress in hundreds of
 * rows. The xls writer feeds a Biff8Workbook and calls its write at the end; the xlsx writer
 * streams cells through libxlsxwriter into the path that writeThroughTemporary hands it.
 */
#include "directory/WorkbookExport.h"

#include <xlsxwriter.h>

#include "base/Prompts.h"
#include "base/TextFile.h"
#include "directory/Biff8Workbook.h"

namespace qorvane {
namespace {

// Names run from "Sheet1", because walkSheets counts sheets from 1.
std::string sheetName(std::size_t sheet)
{
    return "Sheet" + std::to_string(sheet);
}

/// The rows [first, last) belong to sheet `sheet` (from 1); calls `onSheet(name)` then
/// `onRow(cells)` for the titles and every row.
template <typename OnSheet, typename OnRow>
bool walkSheets(const WorkbookRows& rows, Progress& progress, std::size_t perSheet,
                OnSheet&& onSheet, OnRow&& onRow)
{
    // Both the maximum and the position are in hundreds. For example, 250 rows give a maximum of
    // 2, and the position reaches 2 after row index 249, since (249 + 1) / 100 = 2.
    progress.setMaximum(static_cast<std::int64_t>(rows.rowCount / 100));
    // For example, 130000 rows at 60000 per sheet give 130000 / 60000 + 1 = 3 sheets, holding
    // 60000, 60000 and 10000 rows. Zero rows still give one sheet with its titles.
    const std::size_t sheets = rows.rowCount / perSheet + 1;
    std::vector<std::string> cells;
    // `r` is never reset, so each sheet carries on from where the previous one stopped, up to its
    // own `end`.
    std::size_t r = 0;
    for (std::size_t sheet = 1; sheet <= sheets; ++sheet) {
        if (!onSheet(sheetName(sheet)) || !onRow(rows.titles))
            return false;
        const std::size_t end = std::min(rows.rowCount, sheet * perSheet);
        for (; r < end; ++r) {
            if (rows.stopRequested && rows.stopRequested())
                return false;
            // `cells` is reused from row to row and is emptied so that `row` fills a blank vector.
            cells.clear();
            rows.row(r, cells);
            if (!onRow(cells))
                return false;
            progress.setPosition(static_cast<std::int64_t>((r + 1) / 100));
        }
    }
    // The last row read may be the one that found the rows gone.
    return !(rows.stopRequested && rows.stopRequested());
}

// Sheet creation cannot fail here, so only a refused row or a failed write makes this return
// false. The book is written only when every row went in.
bool writeXls(const std::filesystem::path& path, const WorkbookRows& rows, Progress& progress,
              std::size_t perSheet)
{
    Biff8Workbook book;
    bool ok = walkSheets(
        rows, progress, perSheet,
        [&book](const std::string& name) {
            book.addSheet(name);
            return true;
        },
        [&book](const std::vector<std::string>& cells) { return book.addRow(cells); });
    return ok && book.write(path);
}

/// A cell text libxlsxwriter accepts: at most 32767 characters.
const char* xlsxText(const std::string& text, std::string& scratch)
{
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). At the lead byte of the
    // 32768th character, at index i, it keeps the bytes before i, so 32767 whole characters remain
    // and a multibyte character is never split. The pointer it returns lives in `text` or
    // `scratch`, and it is used by the next write call before `scratch` is filled again.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++chars > 32767) {
            scratch = text.substr(0, i);
            return scratch.c_str();
        }
    }
    return text.c_str();
}

bool writeXlsx(const std::filesystem::path& path, const WorkbookRows& rows, Progress& progress,
               std::size_t perSheet)
{
    return writeThroughTemporary(path, [&](const std::filesystem::path& temp) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to a scratch file as they are written
        lxw_workbook* book = workbook_new_opt(temp.c_str(), &options);
        if (!book)
            return false;
        lxw_worksheet* sheet = nullptr;
        // The row is reset to 0 for each new sheet, so each sheet's titles land in row 0.
        lxw_row_t row = 0;
        std::string scratch;
        bool ok = walkSheets(
            rows, progress, perSheet,
            [&](const std::string& name) {
                sheet = workbook_add_worksheet(book, name.c_str());
                row = 0;
                return sheet != nullptr;
            },
            [&](const std::vector<std::string>& cells) {
                for (std::size_t c = 0; c < cells.size(); ++c) {
                    if (worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c),
                                               xlsxText(cells[c], scratch),
                                               nullptr) != LXW_NO_ERROR)
                        return false;
                }
                ++row;
                return true;
            });
        // The book is closed even after a failed walk so that libxlsxwriter frees it. The result
        // is false if either the walk or the close failed.
        return workbook_close(book) == LXW_NO_ERROR && ok;
    });
}

} // namespace

bool writeWorkbook(const std::filesystem::path& path, WorkbookFormat format,
                   const WorkbookRows& rows, Progress& progress, std::size_t perSheet)
{
    // A zero sheet size would divide by zero in walkSheets.
    if (perSheet == 0)
        return false;
    return format == WorkbookFormat::Xlsx ? writeXlsx(path, rows, progress, perSheet)
                                          : writeXls(path, rows, progress, perSheet);
}

// The endings are compared case-sensitively. For example, "a.xlsx" stays as it is and becomes
// Xlsx, "a.xls" stays as Xls, "a" becomes "a.xls", and "a.XLS" becomes "a.XLS.xls".
std::string workbookFileName(std::string name, WorkbookFormat& format)
{
    if (name.ends_with(".xlsx")) {
        format = WorkbookFormat::Xlsx;
        return name;
    }
    format = WorkbookFormat::Xls;
    if (!name.ends_with(".xls"))
        name += ".xls";
    return name;
}

} // namespace qorvane
