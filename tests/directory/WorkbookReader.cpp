/*
 * Reads workbooks back into sheets of text rows for the export tests. readXls goes through FreeXL,
 * while readXlsx opens the zip package with libzip and parses its XML parts with pugixml. Both
 * return an empty list when the file cannot be opened, and both put "<not text>" in place of cells
 * that do not hold text, so a comparison with expected texts fails visibly. readXlsx loads the
 * shared string table first, then each sheet named in workbook.xml in order.
 */
#include "directory/WorkbookReader.h"

#include <freexl.h>
#include <map>
#include <pugixml.hpp>
#include <zip.h>

namespace qorvane::test {
namespace {

std::string zipMember(zip_t* archive, const std::string& name)
{
    zip_stat_t stat;
    // A missing member or a failed open gives an empty text.
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0)
        return {};
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (!file)
        return {};
    // The buffer is sized from the stat, then cut to the bytes actually read, or to nothing on a
    // read error.
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    bytes.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
    return bytes;
}

/// "B12" → column 1 (from 0).
std::size_t columnOf(const char* ref)
{
    std::size_t column = 0;
    // Column letters count in base 26 from A = 1. For example, "B12" gives 2 - 1 = 1 and "AA1"
    // gives 1 × 26 + 1 - 1 = 26. Reading stops at the first character that is not an upper-case
    // letter.
    for (; *ref >= 'A' && *ref <= 'Z'; ++ref)
        column = column * 26 + static_cast<std::size_t>(*ref - 'A' + 1);
    return column - 1;
}

/// The text of an <si> or <is> element: its <t> children, rich runs included.
std::string itemText(pugi::xml_node item)
{
    std::string text;
    // Descendant <t> nodes gather both plain text and the pieces of rich-text runs.
    for (pugi::xpath_node t : item.select_nodes(".//t"))
        text += t.node().text().get();
    return text;
}

} // namespace

std::vector<ReadSheet> readXls(const std::filesystem::path& path)
{
    const void* handle = nullptr;
    if (freexl_open(path.c_str(), &handle) != FREEXL_OK)
        return {};
    std::vector<ReadSheet> sheets;
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short s = 0; s < count; ++s) {
        ReadSheet sheet;
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name)
            sheet.name = name;
        unsigned int rows = 0;
        unsigned short columns = 0;
        // The sheet must be made active before its dimensions and cells can be read.
        freexl_select_active_worksheet(handle, s);
        freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned int r = 0; r < rows; ++r) {
            std::vector<std::string> cells;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    cells.emplace_back("<error>");
                else if (value.type == FREEXL_CELL_SST_TEXT || value.type == FREEXL_CELL_TEXT)
                    cells.emplace_back(value.value.text_value);
                else if (value.type == FREEXL_CELL_NULL)
                    cells.emplace_back(); // no cell: an empty text
                else
                    cells.emplace_back("<not text>");
            }
            sheet.rows.push_back(std::move(cells));
        }
        sheets.push_back(std::move(sheet));
    }
    freexl_close(handle);
    return sheets;
}

std::vector<ReadSheet> readXlsx(const std::filesystem::path& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    std::vector<std::string> shared;
    {
        // A package with no shared strings leaves the table empty. Only "s" cells would then fail
        // to resolve.
        const std::string xml = zipMember(archive, "xl/sharedStrings.xml");
        pugi::xml_document doc;
        if (!xml.empty() && doc.load_buffer(xml.data(), xml.size())) {
            for (pugi::xml_node si : doc.child("sst").children("si"))
                shared.push_back(itemText(si));
        }
    }
    std::vector<ReadSheet> sheets;
    pugi::xml_document book;
    const std::string bookXml = zipMember(archive, "xl/workbook.xml");
    if (book.load_buffer(bookXml.data(), bookXml.size())) {
        std::size_t number = 0;
        for (pugi::xml_node s : book.child("workbook").child("sheets").children("sheet")) {
            ReadSheet sheet;
            sheet.name = s.attribute("name").value();
            const std::string xml =
                zipMember(archive, "xl/worksheets/sheet" + std::to_string(++number) + ".xml");
            pugi::xml_document doc;
            doc.load_buffer(xml.data(), xml.size());
            for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
                std::vector<std::string> cells;
                for (pugi::xml_node c : row.children("c")) {
                    const std::size_t column = columnOf(c.attribute("r").value());
                    // Cells go to the column of their reference, and skipped columns are filled
                    // with empty texts.
                    cells.resize(std::max(cells.size(), column + 1));
                    const std::string type = c.attribute("t").value();
                    if (type == "inlineStr")
                        cells[column] = itemText(c.child("is"));
                    else if (type == "s")
                        cells[column] = shared.at(c.child("v").text().as_uint());
                    else
                        cells[column] = "<not text>";
                }
                sheet.rows.push_back(std::move(cells));
            }
            sheets.push_back(std::move(sheet));
        }
    }
    zip_close(archive);
    return sheets;
}

} // namespace qorvane::test
