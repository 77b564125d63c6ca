/*
 * Turns number text into values: a GB18030-aware byte prefix, and a decimal parse that skips
 * leading blanks and saturates instead of overflowing.
 */
#include "processing/NumberText.h"

#include <limits>

#include "base/Encoding.h"

namespace qorvane {

std::string_view leadingBytes(std::string_view text, std::size_t bytes)
{
    return gb18030Head(text, bytes);
}

std::int64_t integerValue(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        // Subtracting '0' in unsigned arithmetic makes every byte below '0' wrap to a large value,
        // so the one test d > 9 rejects bytes on both sides of the digit range.
        const auto d = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
        if (d > 9)
            break;
        // Tested before multiplying so value * 10 + d cannot overflow: with value
        // 922337203685477580, d = 8 exceeds (kMax − 8) / 10 and gives kMax, while d = 7 lands
        // exactly on kMax.
        if (value > (kMax - d) / 10)
            return kMax;
        value = value * 10 + d;
    }
    return value;
}

} // namespace qorvane
