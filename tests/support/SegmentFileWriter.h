#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane::test {

/// One segment as a test writes it into a segment file.
struct SegmentRow {
    std::uint32_t segment;
    std::string province;
    std::string city;
    /// phone.dat's card type: 1 移动, 2 联通, 3 电信, 4 to 6 their virtual operators.
    unsigned char cardType = 1;
    /// A text table's fourth column; empty leaves the column out.
    std::string carrier = {};
};

/// The bytes of a phone.dat: four bytes of version text, the little-endian offset of the index,
/// each distinct "省份|城市|邮编|区号" record once with its NUL, then a 9-byte index entry per row
/// in the order given (segment, record offset, card type).
std::string phoneDat(const std::vector<SegmentRow>& rows, std::string_view version = "2302");

/// A table "号段,省份,城市[,运营商]" with a header line and CR LF line ends, in GBK unless
/// `utf8`.
std::string segmentTable(const std::vector<SegmentRow>& rows, bool utf8 = false,
                         char separator = ',');

} // namespace qorvane::test
