/*
 * Checks segment text and spells the picker's count label.
 */
#include "generation/Segment.h"

#include <algorithm>
#include <cstdint>

namespace qorvane {

bool isDigitSegment(std::string_view text)
{
    return text.size() == kSegmentLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string segmentCountText(std::size_t segments)
{
    // Widened before multiplying. For example, 3 segments give "3个号码段，30000个号码".
    const auto numbers = static_cast<std::uint64_t>(segments) * kNumbersPerSegment;
    return std::to_string(segments) + "个号码段，" + std::to_string(numbers) + "个号码";
}

} // namespace qorvane
