/*
 * Reads an .xlsx package: it opens the package, reads the main part's relationships and the
 * workbook XML, loads every shared-strings part into one SharedStrings table, then reads each
 * worksheet in the workbook's order. Each sheet is parsed in chunks of rows, and each row's
 * non-empty cells go to the sink in column order. A cell that names a shared string reaches
 * sharedCell with its index. Every other cell reaches cell, and its text is repaired first when it
 * is not valid UTF-8. Stop requests are checked after each chunk and before each sheet. Size and
 * count limits turn oversized input into TooLarge.
 */
#include "import/XlsxReader.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>

#include "base/Encoding.h"
#include "import/CellText.h"
#include "import/ImportLimits.h"
#include "import/OoxmlPackage.h"

namespace qorvane {
namespace {

// Read limit for the workbook part: 16 MiB, or 16,777,216 bytes.
constexpr std::uint64_t kMaxWorkbookBytes = 16u << 20;

/// The shared strings, kept in one block: a workbook may hold a million of them.
class SharedStrings {
public:
    // Every entry goes into one string, and only its end offset is recorded. Adding "ab" and then
    // "c" gives "abc" with ends {2, 3}, so at(1) is the substring starting at 2 with length 1,
    // which is "c".
    void add(std::string_view text)
    {
        m_text.append(text);
        m_ends.push_back(m_text.size());
    }
    std::size_t size() const { return m_ends.size(); }
    // The index is not checked here, so callers must pass i < size(); readSheet checks this before
    // calling.
    std::string_view at(std::size_t i) const
    {
        std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_text).substr(begin, m_ends[i] - begin);
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

/// The visible text of a string item (<si> or <is>): its runs, without phonetic guides.
void appendStringItem(const pugi::xml_node& item, std::string& out)
{
    // Only direct t children and the t children of r runs are appended. Any other child, such as a
    // phonetic guide, is skipped.
    for (pugi::xml_node part = item.first_child(); part; part = part.next_sibling()) {
        std::string_view name = localName(part.name());
        if (name == "t") {
            out += part.child_value();
        } else if (name == "r") {
            for (pugi::xml_node t = part.first_child(); t; t = t.next_sibling()) {
                if (localName(t.name()) == "t")
                    out += t.child_value();
            }
        }
    }
}

// Matches on local name, so any namespace prefix is ignored. When nothing matches it returns an
// empty node, which has no children and a blank value.
pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view local)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (localName(c.name()) == local)
            return c;
    }
    return {};
}

ImportError readSharedStrings(OoxmlPackage& package, const std::string& part, SharedStrings& out,
                              TextSink& sink)
{
    std::string xml;
    if (ImportError error = package.read(part, xml, importlimits::kMaxZipEntryBytes);
        error != ImportError::None)
        return error;
    bool tooMany = false;
    std::string text;
    ImportError error = forEachXmlChunk(xml, "sst", "si", [&](const pugi::xml_node& chunk) {
        for (pugi::xml_node si = chunk.first_child(); si; si = si.next_sibling()) {
            if (localName(si.name()) != "si")
                continue;
            // The limit is checked before an entry is added, so at most kMaxSharedStrings entries
            // are stored. The next entry stops the walk and is reported as TooLarge, which
            // outranks whatever the walk returned.
            if (out.size() >= importlimits::kMaxSharedStrings) {
                tooMany = true;
                return false;
            }
            text.clear();
            appendStringItem(si, text);
            // Shared strings are repaired once, here, because sheet cells that name them reach
            // sharedCell without the UTF-8 check other cells get.
            out.add(replaceInvalidUtf8(text)); // see the cells below
        }
        // The stop request is checked once per chunk, not per entry.
        return !sink.stopRequested();
    });
    if (tooMany)
        return ImportError::TooLarge;
    return error;
}

/// Whether "row" at `at` names a row start tag: "<row" or "<prefix:row", then a space, '>' or '/'.
bool isRowStartTag(std::string_view xml, std::size_t at)
{
    // The character after "row" must end the name, so "<rowBreaks" fails. A match at the very end
    // of the text also fails.
    if (at + 3 >= xml.size() || (xml[at + 3] != ' ' && xml[at + 3] != '>' && xml[at + 3] != '/'))
        return false;
    std::size_t i = at;
    // Walks back over a prefix: in "<x:row", 'x' is skipped and '<' is found. In "</row>" the
    // character before "row" is '/', so end tags never match.
    if (i > 0 && xml[i - 1] == ':') {
        --i;
        while (i > 0 && xml[i - 1] != '<' && xml[i - 1] != '/' && xml[i - 1] != '>' &&
               xml[i - 1] != ' ')
            --i;
    }
    return i > 0 && xml[i - 1] == '<';
}

/// The number of rows a sheet's cells span: the r of its last row, or else the count of rows.
std::uint32_t rowsOfSheet(std::string_view xml)
{
    // Searches backward from the end for the last row start tag, so a large sheet is not scanned
    // from the start.
    std::size_t last = xml.rfind("row");
    while (last != std::string_view::npos && !isRowStartTag(xml, last))
        last = last == 0 ? std::string_view::npos : xml.rfind("row", last - 1);
    if (last == std::string_view::npos)
        return 0;
    std::size_t gt = xml.find('>', last);
    // The r attribute counts only when it lies inside that tag, before its '>'. When it is missing
    // or parses to 0, every row start tag is counted instead.
    std::size_t r = xml.find(" r=\"", last);
    if (r != std::string_view::npos && r < gt) {
        if (unsigned row = rowOfReference(xml.substr(r + 4, 12)); row > 0)
            return row;
    }
    std::uint32_t count = 0;
    for (std::size_t at = xml.find("row"); at != std::string_view::npos;
         at = xml.find("row", at + 3))
        count += isRowStartTag(xml, at) ? 1 : 0;
    return count;
}

/// A non-empty cell of the row being read. Its text stays where it is: in the shared-string
/// table (a sheet may name one long string in every cell), in the parsed chunk, or, when the
/// cell's own text had to be made (numbers, inline strings of several runs), in the row's arena.
struct Cell {
    unsigned column;
    std::string_view text;
    // Set to kNotShared for cells that do not name a shared string.
    std::size_t shared;     // the shared string's index, or kNotShared
    std::size_t arenaBegin; // where the text starts in the arena, or kNotInArena
};

// The largest size_t, which no real index or offset reaches.
constexpr std::size_t kNotShared = static_cast<std::size_t>(-1);
constexpr std::size_t kNotInArena = static_cast<std::size_t>(-1);

ImportError readSheet(OoxmlPackage& package, const std::string& part, const SharedStrings& strings,
                      TextSink& sink)
{
    std::string xml;
    if (ImportError error = package.read(part, xml, importlimits::kMaxZipEntryBytes);
        error != ImportError::None)
        return error;
    // The row count is announced before any cell of the sheet is parsed.
    sink.sheet(rowsOfSheet(xml));

    ImportError cellError = ImportError::None;
    std::uint64_t cells = 0;
    unsigned row = 0;
    std::vector<Cell> rowCells;
    std::string arena;
    auto onChunk = [&](const pugi::xml_node& chunk) {
        for (pugi::xml_node r = chunk.first_child(); r; r = r.next_sibling()) {
            if (localName(r.name()) != "row")
                continue;
            unsigned number = 0;
            std::string_view rAttr = attributeOf(r, "r");
            if (!rAttr.empty())
                number = rowOfReference(rAttr);
            // A row without a usable r gets the previous row number plus one: r="3" followed by a
            // row without r gives 4.
            row = number > 0 ? number : row + 1;
            rowCells.clear();
            arena.clear();
            unsigned column = 0;
            for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
                if (localName(c.name()) != "c")
                    continue;
                // Every c element counts toward the limit, including ones that are skipped later
                // because they hold no value. The count runs over the whole sheet, not one row.
                if (++cells > importlimits::kMaxXlsxCells) {
                    cellError = ImportError::TooLarge;
                    return false;
                }
                unsigned at = columnOfReference(attributeOf(c, "r"));
                // Same rule as for rows: the cell's reference if it gives a column, else one past
                // the previous cell's column.
                column = at > 0 ? at : column + 1;
                std::string_view type = attributeOf(c, "t");
                Cell cell{column, {}, kNotShared, kNotInArena};
                if (type == "inlineStr") {
                    // The view is provisional: the arena may grow and move later in the row.
                    cell.arenaBegin = arena.size();
                    appendStringItem(childNamed(c, "is"), arena);
                    cell.text = std::string_view(arena).substr(cell.arenaBegin);
                } else {
                    pugi::xml_node v = childNamed(c, "v");
                    std::string_view value = v ? v.child_value() : "";
                    // A cell with no value or an empty value is dropped, but it still advanced the
                    // column.
                    if (value.empty())
                        continue;
                    if (type == "s") {
                        std::size_t index = 0;
                        auto [end, ec] =
                            std::from_chars(value.data(), value.data() + value.size(), index);
                        // An unparsable index or one past the table's end fails the whole sheet as
                        // Damaged.
                        if (ec != std::errc() || index >= strings.size()) {
                            cellError = ImportError::Damaged;
                            return false;
                        }
                        cell.text = strings.at(index);
                        cell.shared = index;
                    } else if (type == "b") {
                        // Only "1" gives TRUE; any other value gives FALSE.
                        cell.text = value == "1" ? "TRUE" : "FALSE";
                    } else if (type.empty() || type == "n") {
                        cell.arenaBegin = arena.size();
                        arena += numericCellText(value);
                        cell.text = std::string_view(arena).substr(cell.arenaBegin);
                    } else {
                        cell.text = value; // str, e, d: the stored text
                    }
                }
                // Cells whose text came out empty, such as an inline string with no runs, are not
                // handed on.
                if (!cell.text.empty())
                    rowCells.push_back(cell);
            }
            // The arena may have moved while it grew: its cells' views are taken again.
            for (Cell& cell : rowCells) {
                // Views are rebuilt from the stored offset and length, so they point into the
                // arena's final buffer.
                if (cell.arenaBegin != kNotInArena)
                    cell.text = std::string_view(arena).substr(cell.arenaBegin, cell.text.size());
            }
            // Cells are written in column order; a writer that did not is put right.
            std::stable_sort(rowCells.begin(), rowCells.end(),
                             [](const Cell& a, const Cell& b) { return a.column < b.column; });
            // Shared cells skip the UTF-8 check because readSharedStrings already repaired their
            // text.
            for (const Cell& cell : rowCells) {
                if (cell.shared != kNotShared)
                    sink.sharedCell(cell.text, row, cell.shared);
                else if (isValidUtf8(cell.text))
                    sink.cell(cell.text, row);
                else // pugixml hands on bytes that are not UTF-8, and surrogates by reference
                    sink.cell(replaceInvalidUtf8(cell.text), row);
            }
        }
        // A true result would otherwise let the walk go on to the next chunk.
        return !sink.stopRequested();
    };
    // kMaxXlsxRowBytes bounds a chunk. An error found in a cell outranks what the walk reports.
    ImportError error =
        forEachXmlChunk(xml, "sheetData", "row", onChunk, importlimits::kMaxXlsxRowBytes);
    return cellError != ImportError::None ? cellError : error;
}

} // namespace

ImportError readXlsx(const std::filesystem::path& path, TextSink& sink)
{
    OoxmlPackage package;
    if (ImportError error = package.open(path); error != ImportError::None)
        return error;
    const std::string workbookPart = package.mainPart();

    std::vector<OoxmlPackage::Relationship> rels;
    // The package opened as a package, so main-part relationships that cannot be understood count
    // as damage, not as the wrong kind of file.
    if (ImportError error = package.relationships(workbookPart, rels); error != ImportError::None)
        return error == ImportError::WrongFormat ? ImportError::Damaged : error;

    std::string workbookXml;
    if (ImportError error = package.read(workbookPart, workbookXml, kMaxWorkbookBytes);
        error != ImportError::None)
        return error;
    pugi::xml_document workbook;
    if (!workbook.load_buffer(workbookXml.data(), workbookXml.size(), pugi::parse_default))
        return ImportError::Damaged;
    // A root element other than workbook (under any prefix) means this is not a workbook.
    if (localName(workbook.document_element().name()) != "workbook")
        return ImportError::WrongFormat;

    SharedStrings strings;
    for (const auto& rel : rels) {
        // Every sharedStrings relationship appends to the same table, so indices continue across
        // parts.
        if (rel.type == "sharedStrings") {
            if (ImportError error = readSharedStrings(package, rel.target, strings, sink);
                error != ImportError::None)
                return error;
        }
    }
    // The sink learns the table's size before any sheet or cell arrives.
    sink.sharedStrings(strings.size());

    // Worksheets in the workbook's order; chart and dialog sheets hold no cells.
    pugi::xml_node sheets = childNamed(workbook.document_element(), "sheets");
    for (pugi::xml_node sheet = sheets.first_child(); sheet; sheet = sheet.next_sibling()) {
        if (localName(sheet.name()) != "sheet")
            continue;
        std::string_view id;
        // Only a prefixed attribute named id (such as r:id) is used; an unprefixed id is ignored.
        // If several match, the last one wins.
        for (pugi::xml_attribute a = sheet.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            if (name.find(':') != std::string_view::npos && localName(a.name()) == "id")
                id = a.value();
        }
        auto rel = std::find_if(rels.begin(), rels.end(),
                                [&](const OoxmlPackage::Relationship& r) { return r.id == id; });
        // One sheet without a matching relationship fails the whole workbook.
        if (rel == rels.end())
            return ImportError::Damaged;
        if (rel->type != "worksheet")
            continue;
        // The stop request is checked before each sheet's XML is read.
        if (sink.stopRequested())
            return ImportError::Stopped;
        if (ImportError error = readSheet(package, rel->target, strings, sink);
            error != ImportError::None)
            return error;
    }
    return ImportError::None;
}

} // namespace qorvane
