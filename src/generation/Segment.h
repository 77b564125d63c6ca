#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorvane {

/// A segment is the first seven digits of a mobile number and stands for its 10,000 numbers.
inline constexpr std::size_t kSegmentLength = 7;
inline constexpr std::size_t kSuffixLength = 4;
inline constexpr std::size_t kNumbersPerSegment = 10000;

/// True for exactly seven ASCII digits.
bool isDigitSegment(std::string_view text);

/// The picker's count labels: n + "个号码段，" + n × 10000 + "个号码".
std::string segmentCountText(std::size_t segments);

} // namespace qorvane
