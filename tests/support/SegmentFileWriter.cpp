/*
 * Builds test inputs from SegmentRow lists: a binary file from phoneDat and a text table from
 * segmentTable. phoneDat lays out a 4-byte version and a little-endian offset to the index. Then
 * come NUL-terminated records shared by rows with the same province and city, and a 9-byte index
 * entry for each row.
 */
#include "support/SegmentFileWriter.h"

#include <map>

#include "base/Encoding.h"

namespace qorvane::test {
namespace {

void appendLe32(std::string& bytes, std::uint32_t value)
{
    // The lowest byte goes first, so 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string phoneDat(const std::vector<SegmentRow>& rows, std::string_view version)
{
    std::string records;
    std::map<std::string, std::uint32_t> offsetOf;
    std::vector<std::uint32_t> recordOfRow;
    for (const SegmentRow& row : rows) {
        const std::string record = row.province + "|" + row.city + "|100000|010";
        auto [it, added] = offsetOf.try_emplace(record, 0);
        if (added) {
            // Offsets count from the start of the file, past the 8 header bytes.
            it->second = static_cast<std::uint32_t>(8 + records.size());
            records += record;
            records += '\0';
        }
        recordOfRow.push_back(it->second);
    }
    // The version is cut or padded with spaces to 4 bytes, so "17" becomes "17  ".
    std::string bytes(version.substr(0, 4));
    bytes.resize(4, ' ');
    appendLe32(bytes, static_cast<std::uint32_t>(8 + records.size()));
    bytes += records;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        appendLe32(bytes, rows[i].segment);
        appendLe32(bytes, recordOfRow[i]);
        bytes += static_cast<char>(rows[i].cardType);
    }
    return bytes;
}

std::string segmentTable(const std::vector<SegmentRow>& rows, bool utf8, char separator)
{
    const std::string sep(1, separator);
    std::string text = "号段" + sep + "省份" + sep + "城市" + sep + "运营商\r\n";
    for (const SegmentRow& row : rows) {
        text += std::to_string(row.segment) + sep + row.province + sep + row.city;
        // A row with an empty carrier has only three fields.
        if (!row.carrier.empty())
            text += sep + row.carrier;
        text += "\r\n";
    }
    return utf8 ? text : utf8ToGb18030(text);
}

} // namespace qorvane::test
