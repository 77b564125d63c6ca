/*
 * Reads a segment file, either the binary phone.dat layout or a text table, into distinct places
 * and per-segment entries, or refuses it with an English and a Chinese reason. parseSegmentFile
 * bounds the size and picks the parser by content. Both parsers use PlaceTable, which interns each
 * province and city pair once and decodes it to UTF-8: bytes that are already valid UTF-8 are
 * kept, others are decoded as GB18030. The text parser ends with dropRepeats; the phone.dat parser
 * needs no such pass because it refuses an index that is not strictly ascending.
 */
#include "db/SegmentFile.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "base/Encoding.h"
#include "base/TextFile.h"

namespace qorvane {
namespace {

constexpr std::uint32_t kFirstSegment = 1'000'000;
constexpr std::uint32_t kLastSegment = 1'999'999;
// The header holds 4 version bytes and a 4-byte index offset. Each index entry holds a 4-byte
// segment, a 4-byte record offset and one card-type byte.
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kIndexEntryBytes = 9;
// No line of a segment table comes near this; a longer one is not a table.
constexpr std::size_t kMaxLineBytes = 4096;

SegmentFileRead refuse(std::string reason, std::string chineseReason)
{
    return {std::nullopt, {std::move(reason), std::move(chineseReason)}};
}

// Byte at is the lowest. The four bytes are read unchecked, so callers must keep at + 4 within
// bytes; parsePhoneDat does this through its offset and size checks.
std::uint32_t le32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view withoutBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// A field without surrounding blanks, nor the double quotes a spreadsheet may put around it.
std::string_view trimmed(std::string_view field)
{
    field = withoutBlanks(field);
    // Only a pair of quotes at both ends is removed, together with the blanks inside it; a lone
    // quote stays part of the field.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        field = withoutBlanks(field.substr(1, field.size() - 2));
    return field;
}

// Always gives at least one field, so an empty text gives one empty field. E.g. "a||b" split at
// '|' gives a, an empty field, and b.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find(separator, at);
        fields.push_back(
            trimmed(text.substr(at, end == std::string_view::npos ? text.npos : end - at)));
        if (end == std::string_view::npos)
            return fields;
        at = end + 1;
    }
}

/// Seven ASCII digits, the first a 1: a segment of a mobile number.
std::optional<std::uint32_t> segmentOf(std::string_view text)
{
    if (text.size() != 7 || text.front() != '1')
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

/// Interns places by the bytes the file writes them with, decoding each distinct one once.
class PlaceTable {
public:
    PlaceTable(SegmentFile& file, bool utf8)
        : m_file(file)
        , m_utf8(utf8)
    {
    }

    // The key joins the raw bytes with a NUL, so province "a" with city "bc" stays apart from "ab"
    // with "c". Ids are indexes into places, handed out in order of first use, so each pair is
    // decoded once.
    std::uint32_t intern(std::string_view province, std::string_view city)
    {
        std::string key(province);
        key += '\0';
        key += city;
        auto [it, added] = m_ids.try_emplace(std::move(key), 0);
        if (added) {
            it->second = static_cast<std::uint32_t>(m_file.places.size());
            m_file.places.push_back({decoded(province), decoded(city)});
        }
        return it->second;
    }

    std::string decoded(std::string_view bytes) const
    {
        return m_utf8 ? std::string(bytes) : gb18030ToUtf8(bytes);
    }

private:
    SegmentFile& m_file;
    bool m_utf8;
    std::unordered_map<std::string, std::uint32_t> m_ids;
};

/// The carrier of a card type: 1 移动, 2 联通, 3 电信, and the virtual operators 4 to 6 on the
/// networks of 电信, 联通 and 移动.
std::optional<Carrier> carrierOfCardType(unsigned char type)
{
    switch (type) {
    case 1:
    case 6:
        return Carrier::Mobile;
    case 2:
    case 5:
        return Carrier::Unicom;
    case 3:
    case 4:
        return Carrier::Telecom;
    default:
        return std::nullopt;
    }
}

/// The carrier a table's column names ("中国移动", "电信虚拟运营商", …); nullopt for others.
std::optional<Carrier> carrierOfText(std::string_view text)
{
    // The first carrier of kCarriers whose name appears anywhere in the text wins, so a name with
    // other words around it still matches.
    for (Carrier c : kCarriers) {
        if (text.find(carrierName(c)) != std::string_view::npos)
            return c;
    }
    return std::nullopt;
}

std::string at(std::size_t offset)
{
    return "offset " + std::to_string(offset) + ": ";
}

std::string atZh(std::size_t offset)
{
    return "偏移 " + std::to_string(offset) + " 处";
}

SegmentFileRead parsePhoneDat(std::string_view bytes)
{
    if (bytes.size() < kHeaderBytes)
        return refuse("offset 0: the file ends within its 8-byte header",
                      "偏移 0 处：文件不足 8 字节的文件头");
    const std::uint32_t indexOffset = le32(bytes, 4);
    // An offset equal to the file size passes here and is then refused below as an index with no
    // segment.
    if (indexOffset < kHeaderBytes || indexOffset > bytes.size())
        return refuse(at(4) + "the index offset " + std::to_string(indexOffset) +
                          " lies outside the file (" + std::to_string(bytes.size()) + " bytes)",
                      atZh(4) + "：索引偏移 " + std::to_string(indexOffset) + " 超出文件范围（" +
                          std::to_string(bytes.size()) + " 字节）");
    const std::size_t indexBytes = bytes.size() - indexOffset;
    // E.g. a 100-byte file with its index at 55 has 45 index bytes, which is five entries. If the
    // index had 47 bytes, the remainder of 2 would be reported at byte 98.
    if (const std::size_t partial = indexBytes % kIndexEntryBytes; partial != 0) {
        const std::size_t last = bytes.size() - partial;
        return refuse(at(last) + "the index is truncated: its last entry has " +
                          std::to_string(partial) + " of 9 bytes",
                      atZh(last) + "：索引不完整，最后一项只有 " + std::to_string(partial) +
                          " 字节（应为 9 字节）");
    }
    const std::size_t count = indexBytes / kIndexEntryBytes;
    if (count > kMaxSegmentEntries)
        return refuse("the index holds " + std::to_string(count) + " entries, more than " +
                          std::to_string(kMaxSegmentEntries),
                      "索引有 " + std::to_string(count) + " 项，超过上限 " +
                          std::to_string(kMaxSegmentEntries));
    if (count == 0)
        return refuse(at(indexOffset) + "the index holds no segment",
                      atZh(indexOffset) + "：索引中没有号段");

    SegmentFile file;
    file.format = SegmentFileFormat::PhoneDat;
    // Shown to the user: printable ASCII only.
    file.version = std::string(bytes.substr(0, 4));
    if (!std::all_of(file.version.begin(), file.version.end(),
                     [](char c) { return c >= ' ' && c <= '~'; }))
        file.version.clear();
    const std::string_view records = bytes.substr(0, indexOffset);
    // The records area after the header is tested for UTF-8 once, as a whole, and that choice
    // decodes every place in the file.
    PlaceTable places(file, isValidUtf8(records.substr(kHeaderBytes)));
    // Maps each record offset to its place id, so entries that share a record parse it only once.
    std::unordered_map<std::uint32_t, std::uint32_t> placeOfRecord;
    file.entries.reserve(count);
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = indexOffset + i * kIndexEntryBytes;
        const std::uint32_t segment = le32(bytes, entry);
        const std::uint32_t record = le32(bytes, entry + 4);
        if (segment < kFirstSegment || segment > kLastSegment)
            return refuse(at(entry) + "segment " + std::to_string(segment) +
                              " is not a seven-digit mobile segment",
                          atZh(entry) + "：号段 " + std::to_string(segment) + " 不是七位手机号段");
        // The index must be strictly ascending, so no segment can appear twice.
        if (i > 0 && segment <= previous)
            return refuse(at(entry) + "the index is out of order: segment " +
                              std::to_string(segment) + " follows " + std::to_string(previous),
                          atZh(entry) + "：索引顺序错乱，号段 " + std::to_string(segment) +
                              " 排在 " + std::to_string(previous) + " 之后");
        previous = segment;
        // Because record is below indexOffset, the NUL search below stays within the records and
        // never reads into the index.
        if (record < kHeaderBytes || record >= indexOffset)
            return refuse(at(entry) + "record offset " + std::to_string(record) +
                              " lies outside the records (8 to " + std::to_string(indexOffset - 1) +
                              ")",
                          atZh(entry) + "：记录偏移 " + std::to_string(record) +
                              " 超出记录区（8 至 " + std::to_string(indexOffset - 1) + "）");
        // Records start after the header or after the NUL of the one before: so each byte of
        // the records is looked at once, however many entries point at them.
        if (record > kHeaderBytes && bytes[record - 1] != '\0')
            return refuse(at(entry) + "record offset " + std::to_string(record) +
                              " is not the start of a record",
                          atZh(entry) + "：记录偏移 " + std::to_string(record) + " 不是记录的开头");
        auto [known, added] = placeOfRecord.try_emplace(record, 0);
        if (added) {
            const std::size_t end = records.find('\0', record);
            if (end == std::string_view::npos)
                return refuse(at(record) + "the record has no NUL before the index",
                              atZh(record) + "：记录在索引之前没有结束符 NUL");
            const auto fields = splitAt(records.substr(record, end - record), '|');
            // Only the province and city are kept. An empty city is allowed.
            if (fields.size() < 2 || fields[0].empty())
                return refuse(at(record) + "the record is not 省份|城市|邮编|区号",
                              atZh(record) + "：记录不是“省份|城市|邮编|区号”的格式");
            known->second = places.intern(fields[0], fields[1]);
        }
        // The card type is the entry's ninth byte. An unknown type leaves the carrier unset.
        file.entries.push_back({segment, known->second,
                                carrierOfCardType(static_cast<unsigned char>(bytes[entry + 8]))});
    }
    return {std::move(file), {}};
}

/// A segment given twice must say the same both times: the repeats go, and a segment given
/// two places or carriers refuses the file, naming the first line where that shows.
std::optional<SegmentFileError> dropRepeats(std::vector<SegmentFileEntry>& entries,
                                            const std::vector<std::uint32_t>& lineOfEntry)
{
    // Sorts indexes, not entries, and does so stably. Within a run of equal segments the earliest
    // entry therefore comes first, and run always points at it.
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries[a].segment < entries[b].segment;
    });
    std::vector<bool> repeat(entries.size(), false);
    std::optional<std::pair<std::uint32_t, std::uint32_t>> conflict; // first and later entry
    for (std::size_t run = 0, i = 1; i < order.size(); ++i) {
        const SegmentFileEntry& first = entries[order[run]];
        const SegmentFileEntry& later = entries[order[i]];
        if (later.segment != first.segment) {
            run = i;
        } else if (later.place == first.place && later.carrier == first.carrier) {
            repeat[order[i]] = true;
        } else if (!conflict || order[i] < conflict->second) {
            conflict = {order[run], order[i]};
        }
    }
    if (conflict) {
        const std::string line = std::to_string(lineOfEntry[conflict->second]);
        const std::string first = std::to_string(lineOfEntry[conflict->first]);
        const std::string segment = std::to_string(entries[conflict->first].segment);
        return SegmentFileError{"line " + line + ": segment " + segment +
                                    " was given another place or carrier on line " + first,
                                "第 " + line + " 行：号段 " + segment + " 与第 " + first +
                                    " 行的地区或运营商不同"};
    }
    // Compacts in file order, so the first occurrence of each segment is the one kept.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!repeat[i])
            entries[kept++] = entries[i];
    }
    entries.resize(kept);
    return std::nullopt;
}

SegmentFileRead parseTextTable(std::string_view bytes)
{
    std::string converted;
    // A UTF-16 file with a byte order mark is converted whole to UTF-8. bytes then points into
    // converted, which lives until the function returns. A UTF-8 mark is simply skipped.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        converted =
            toUtf8(bytes, bytes[0] == '\xFF' ? TextEncoding::Utf16Le : TextEncoding::Utf16Be);
        bytes = converted;
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    SegmentFile file;
    file.format = SegmentFileFormat::TextTable;
    const bool utf8 = isValidUtf8(bytes);
    PlaceTable places(file, utf8);
    // Caches the carrier for each distinct raw carrier field, so each field is decoded and matched
    // once.
    std::unordered_map<std::string, std::optional<Carrier>> carrierOfField;
    std::vector<std::uint32_t> lineOfEntry;
    bool firstLine = true;
    std::size_t lineNumber = 0;
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", position);
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = withoutBlanks(bytes.substr(position, end - position));
        ++lineNumber;
        // CR LF counts as one line ending, and so does a lone CR or LF. At the end of the text,
        // position goes one past size and the loop stops.
        position = end + (bytes.substr(end).starts_with("\r\n") ? 2 : 1);
        if (line.empty())
            continue;
        const std::string number = std::to_string(lineNumber);
        if (line.size() > kMaxLineBytes)
            return refuse("line " + number + ": longer than " + std::to_string(kMaxLineBytes) +
                              " bytes",
                          "第 " + number + " 行：超过 " + std::to_string(kMaxLineBytes) + " 字节");
        // The separator is chosen per line: tab if the line has one, otherwise comma.
        const auto fields = splitAt(line, line.find('\t') != std::string_view::npos ? '\t' : ',');
        // A header names its columns; a line with a digit in its first field is data.
        const bool header = firstLine && fields[0].find_first_of("0123456789") == line.npos;
        firstLine = false;
        if (header)
            continue;
        const auto segment = segmentOf(fields[0]);
        if (!segment || fields.size() < 2 || fields[1].empty())
            return refuse("line " + number + ": not a seven-digit segment and a name",
                          "第 " + number + " 行：不是七位号段和地区名");
        if (file.entries.size() == kMaxSegmentEntries)
            return refuse("more than " + std::to_string(kMaxSegmentEntries) + " segments",
                          "号段超过 " + std::to_string(kMaxSegmentEntries) + " 个");
        SegmentFileEntry entry{
            *segment, places.intern(fields[1], fields.size() > 2 ? fields[2] : ""), std::nullopt};
        if (fields.size() > 3 && !fields[3].empty()) {
            auto [it, added] = carrierOfField.try_emplace(std::string(fields[3]));
            if (added)
                it->second = carrierOfText(places.decoded(fields[3]));
            entry.carrier = it->second;
        }
        lineOfEntry.push_back(static_cast<std::uint32_t>(lineNumber));
        file.entries.push_back(entry);
    }
    if (file.entries.empty())
        return refuse("no segment in the file", "文件中没有号段");
    // Repeats are checked only after every line is read, so conflicting lines are found wherever
    // they lie in the file.
    if (auto error = dropRepeats(file.entries, lineOfEntry))
        return {std::nullopt, std::move(*error)};
    return {std::move(file), {}};
}

} // namespace

std::string_view segmentFileFormatName(SegmentFileFormat format)
{
    return format == SegmentFileFormat::PhoneDat ? "phone.dat" : "text table";
}

SegmentFileRead parseSegmentFile(std::string_view bytes)
{
    if (bytes.size() > kMaxSegmentFileBytes)
        return refuse("larger than " + std::to_string(kMaxSegmentFileBytes >> 20) + " MiB",
                      "文件超过 " + std::to_string(kMaxSegmentFileBytes >> 20) + " MiB");
    // A phone.dat holds NUL bytes in its header and after its records. UTF-16 text also holds
    // NULs, so its byte order mark sends it to the text parser first.
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    if (!utf16 && bytes.find('\0') != std::string_view::npos)
        return parsePhoneDat(bytes);
    return parseTextTable(bytes);
}

SegmentFileRead readSegmentFile(const std::filesystem::path& path)
{
    const auto failed = [](int error) {
        const std::string why = std::generic_category().message(error);
        return refuse("cannot read it: " + why, "无法读取文件：" + why);
    };
    // At most one byte past the bound: a device or pipe without end costs no more.
    std::error_code error;
    const std::optional<std::string> bytes = readFileBytes(path, &error, kMaxSegmentFileBytes);
    if (!bytes)
        return failed(error.value());
    // An empty file gets its own message here; parseSegmentFile would refuse it as having no
    // segment.
    if (bytes->empty())
        return refuse("the file is empty", "文件是空的");
    return parseSegmentFile(*bytes);
}

} // namespace qorvane
