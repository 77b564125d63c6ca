#include "directory/Biff8Workbook.h"

#include <algorithm>
#include <cstdio>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <mutex>

#include "base/Encoding.h"
#include "base/TextFile.h"

namespace qorvane {
namespace {

// Record types.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kWindow2 = 0x023E;
constexpr std::uint16_t kLabelSst = 0x00FD;

/// Longest record body; more goes into CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;
/// The cell format of every cell: the first after the fifteen style formats.
constexpr std::uint16_t kCellXf = 15;
/// Excel reads a Workbook stream shorter than this from the compound file's mini stream
/// unreliably; padding after the last EOF is ignored by readers.
constexpr std::size_t kMinStreamSize = 4096;

void put8(std::string& out, std::uint8_t v)
{
    out.push_back(static_cast<char>(v));
}

void put16(std::string& out, std::uint16_t v)
{
    put8(out, static_cast<std::uint8_t>(v & 0xFF));
    put8(out, static_cast<std::uint8_t>(v >> 8));
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

void record(std::string& out, std::uint16_t type, std::string_view data)
{
    put16(out, type);
    put16(out, static_cast<std::uint16_t>(data.size()));
    out.append(data);
}

std::string bof(std::uint16_t kind)
{
    std::string d;
    put16(d, 0x0600); // BIFF8
    put16(d, kind);   // 0x0005 workbook globals, 0x0010 worksheet
    put16(d, 0x0DBB); // build
    put16(d, 0x07CC); // year
    put32(d, 0x00000041);
    put32(d, 0x00000006); // lowest BIFF version that can read the file
    return d;
}

bool compressible(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; });
}

void putChars(std::string& out, std::u16string_view text, std::size_t from, std::size_t count,
              bool wide)
{
    for (std::size_t i = from; i < from + count; ++i) {
        if (wide)
            put16(out, static_cast<std::uint16_t>(text[i]));
        else
            put8(out, static_cast<std::uint8_t>(text[i]));
    }
}

/// A ShortXLUnicodeString: one-byte length, flags, characters.
void putShortString(std::string& out, std::u16string_view text)
{
    const bool wide = !compressible(text);
    put8(out, static_cast<std::uint8_t>(text.size()));
    put8(out, wide ? 1 : 0);
    putChars(out, text, 0, text.size(), wide);
}

std::string xf(std::uint16_t font, bool style)
{
    std::string d;
    put16(d, font);
    put16(d, 0);                       // format: General
    put16(d, style ? 0xFFF5 : 0x0001); // locked; style formats have no parent
    put8(d, 0x20);                     // aligned to the bottom
    put8(d, 0);                        // no rotation
    put8(d, 0);                        // no indent
    put8(d, style ? 0xF4 : 0x00);      // attributes of their own
    put32(d, 0);                       // no borders
    put32(d, 0);
    put16(d, 0x20C0); // default pattern colours
    return d;
}

std::u16string toUtf16(std::string_view text, std::size_t limit)
{
    std::u16string wide = utf8ToUtf16(text);
    if (wide.size() > limit) {
        wide.resize(limit);
        if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF)
            wide.pop_back();
    }
    return wide;
}

} // namespace

void Biff8Workbook::addSheet(std::string_view name)
{
    Sheet sheet;
    sheet.name = toUtf16(name, 31);
    m_sheets.push_back(std::move(sheet));
}

bool Biff8Workbook::addRow(const std::vector<std::string>& cells)
{
    if (m_sheets.empty())
        addSheet("Sheet1");
    Sheet& sheet = m_sheets.back();
    if (sheet.rows >= kMaxRows)
        return false;
    const std::size_t columns = std::min(cells.size(), kMaxColumns);
    for (std::size_t c = 0; c < columns; ++c) {
        if (cells[c].empty())
            continue; // an empty text is an empty cell, as Excel stores it
        const std::uint32_t index = stringIndex(toUtf16(cells[c], kMaxCellChars));
        std::string d;
        put16(d, static_cast<std::uint16_t>(sheet.rows));
        put16(d, static_cast<std::uint16_t>(c));
        put16(d, kCellXf);
        put32(d, index);
        record(sheet.cells, kLabelSst, d);
        ++m_cellCount;
    }
    sheet.columns = std::max(sheet.columns, static_cast<std::uint16_t>(columns));
    ++sheet.rows;
    return true;
}

std::uint32_t Biff8Workbook::stringIndex(std::u16string_view text)
{
    if ((m_offsets.size() + 1) * 2 > m_slots.size())
        growSlots();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::hash<std::u16string_view>{}(text)&mask;;
         slot = (slot + 1) & mask) {
        if (m_slots[slot] == 0) {
            const auto index = static_cast<std::uint32_t>(m_offsets.size());
            m_offsets.push_back(static_cast<std::uint32_t>(m_arena.size()));
            m_arena.append(text);
            m_slots[slot] = index + 1;
            return index;
        }
        if (string(m_slots[slot] - 1) == text)
            return m_slots[slot] - 1;
    }
}

std::u16string_view Biff8Workbook::string(std::uint32_t index) const
{
    const std::size_t end = index + 1 < m_offsets.size() ? m_offsets[index + 1] : m_arena.size();
    return std::u16string_view(m_arena).substr(m_offsets[index], end - m_offsets[index]);
}

void Biff8Workbook::growSlots()
{
    std::vector<std::uint32_t> table(std::max<std::size_t>(1024, m_slots.size() * 2), 0);
    const std::size_t mask = table.size() - 1;
    for (std::uint32_t i = 0; i < m_offsets.size(); ++i) {
        std::size_t slot = std::hash<std::u16string_view>{}(string(i)) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = i + 1;
    }
    m_slots = std::move(table);
}

std::string Biff8Workbook::globals(const std::vector<std::uint32_t>& sheetOffsets) const
{
    std::string out;
    record(out, kBof, bof(0x0005));
    {
        std::string d;
        put16(d, 1200); // texts are UTF-16
        record(out, kCodepage, d);
    }
    {
        std::string d;
        put16(d, 0);      // left
        put16(d, 0);      // top
        put16(d, 0x3A5C); // width
        put16(d, 0x23BE); // height
        put16(d, 0x0038); // horizontal and vertical scroll bars, sheet tabs
        put16(d, 0);      // active sheet
        put16(d, 0);      // first visible tab
        put16(d, 1);      // selected sheets
        put16(d, 0x0258); // tab bar ratio
        record(out, kWindow1, d);
    }
    // Fonts 0-3 and 5: font 4 is never written, as Excel expects.
    for (int i = 0; i < 5; ++i) {
        std::string d;
        put16(d, 200);    // 10 points
        put16(d, 0);      // regular
        put16(d, 0x7FFF); // automatic colour
        put16(d, 400);    // normal weight
        put16(d, 0);      // no super- or subscript
        put8(d, 0);       // no underline
        put8(d, 0);       // family
        put8(d, 0);       // character set
        put8(d, 0);
        putShortString(d, u"Arial");
        record(out, kFont, d);
    }
    for (int i = 0; i < 15; ++i)
        record(out, kXf, xf(0, true));
    record(out, kXf, xf(0, false));
    {
        std::string d;
        put16(d, 0x8000); // built-in style, format 0
        put8(d, 0);       // "Normal"
        put8(d, 0xFF);
        record(out, kStyle, d);
    }
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        std::string d;
        put32(d, i < sheetOffsets.size() ? sheetOffsets[i] : 0);
        put8(d, 0); // visible
        put8(d, 0); // worksheet
        putShortString(d, m_sheets[i].name);
        record(out, kBoundSheet, d);
    }

    // The shared strings, split into CONTINUE records. A string's header never splits; its
    // characters may, the continuation starting with the flags byte again.
    const std::size_t stringCount = m_offsets.size();
    const std::size_t perBucket = std::max<std::size_t>(8, stringCount / 128 + 1);
    std::string extSst;
    put16(extSst, static_cast<std::uint16_t>(perBucket));
    std::string body;
    put32(body, static_cast<std::uint32_t>(m_cellCount));
    put32(body, static_cast<std::uint32_t>(stringCount));
    std::uint16_t type = kSst;
    auto flush = [&] {
        record(out, type, body);
        body.clear();
        type = kContinue;
    };
    for (std::size_t s = 0; s < stringCount; ++s) {
        const std::u16string_view text = string(static_cast<std::uint32_t>(s));
        const bool wide = !compressible(text);
        const std::size_t charSize = wide ? 2 : 1;
        // A string starts in a fresh record when it would otherwise spill over more than one
        // CONTINUE record: readers that take the rest of a split string from the next record
        // alone then read it too.
        const std::size_t need = 3 + text.size() * charSize;
        const std::size_t rest = kMaxRecordData - body.size();
        if (!body.empty() && (rest < 3 + charSize || need > rest + kMaxRecordData - 1))
            flush();
        if (s % perBucket == 0) {
            put32(extSst, static_cast<std::uint32_t>(out.size() + 4 + body.size()));
            put16(extSst, static_cast<std::uint16_t>(4 + body.size()));
            put16(extSst, 0);
        }
        put16(body, static_cast<std::uint16_t>(text.size()));
        put8(body, wide ? 1 : 0);
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t room = (kMaxRecordData - body.size()) / charSize;
            if (room == 0) {
                flush();
                put8(body, wide ? 1 : 0);
                continue;
            }
            const std::size_t n = std::min(room, text.size() - at);
            putChars(body, text, at, n, wide);
            at += n;
        }
    }
    flush();
    record(out, kExtSst, extSst);
    record(out, kEof, {});
    return out;
}

std::string Biff8Workbook::sheetHead(const Sheet& sheet) const
{
    std::string out;
    record(out, kBof, bof(0x0010));
    std::string d;
    put32(d, 0);
    put32(d, sheet.rows);
    put16(d, 0);
    put16(d, sheet.columns);
    put16(d, 0);
    record(out, kDimensions, d);
    return out;
}

std::string Biff8Workbook::sheetTail(bool first) const
{
    std::string out;
    std::string d;
    // Grid, headers, zeros, automatic grid colour, outline symbols; the first sheet is selected
    // and shown.
    put16(d, first ? 0x06B6 : 0x00B6);
    put16(d, 0);  // top row
    put16(d, 0);  // left column
    put16(d, 64); // grid colour: automatic
    put16(d, 0);
    put16(d, 0); // page-break preview zoom: default
    put16(d, 0); // normal zoom: default
    put32(d, 0);
    record(out, kWindow2, d);
    record(out, kEof, {});
    return out;
}

bool Biff8Workbook::write(const std::filesystem::path& path) const
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });

    // The sheet list holds each sheet's stream offset; its size does not depend on them.
    std::vector<std::uint32_t> offsets;
    std::size_t size = globals({}).size();
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        offsets.push_back(static_cast<std::uint32_t>(size));
        size += sheetHead(m_sheets[i]).size() + m_sheets[i].cells.size() + sheetTail(i == 0).size();
    }

    // Streamed into a temporary file beside the target, renamed into place once complete.
    return writeThroughTemporary(path, [&](const std::filesystem::path& temp) {
        // Into the temporary file itself: given a name, the library would write a temporary
        // file of its own beside it, which nothing removes if the program ends mid-way.
        FILE* file = std::fopen(temp.c_str(), "wbe");
        if (!file)
            return false;
        GsfOutput* sink = gsf_output_stdio_new_FILE(temp.c_str(), file, FALSE);
        if (!sink) {
            std::fclose(file);
            return false;
        }
        GsfOutfile* container = gsf_outfile_msole_new(sink);
        g_object_unref(sink); // the container holds it now
        if (!container)
            return false;
        GsfOutput* workbook = gsf_outfile_new_child(container, "Workbook", FALSE);
        bool ok = workbook != nullptr;
        auto put = [&](std::string_view bytes) {
            // In pieces: the library takes a size per call.
            for (std::size_t at = 0; ok && at < bytes.size(); at += 1 << 20) {
                const std::size_t n = std::min<std::size_t>(1 << 20, bytes.size() - at);
                ok = gsf_output_write(workbook, n,
                                      reinterpret_cast<const guint8*>(bytes.data() + at));
            }
        };
        put(globals(offsets));
        for (std::size_t i = 0; i < m_sheets.size(); ++i) {
            put(sheetHead(m_sheets[i]));
            put(m_sheets[i].cells);
            put(sheetTail(i == 0));
        }
        if (size < kMinStreamSize)
            put(std::string(kMinStreamSize - size, '\0'));
        if (workbook) {
            ok = gsf_output_close(workbook) && ok;
            g_object_unref(workbook);
        }
        ok = gsf_output_close(reinterpret_cast<GsfOutput*>(container)) && ok;
        g_object_unref(container);
        return ok;
    });
}

} // namespace qorvane
