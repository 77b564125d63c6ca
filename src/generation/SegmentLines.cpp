/*
 * Builds one contiguous text of number lines for whole segments. The constructor writes every
 * line's suffix digits and line feed into all `capacity` blocks once, and add() then writes only a
 * segment's digits into the next free block. Blocks fill in order and m_used counts them, so
 * text() is a prefix of the buffer. clear() only resets the count, and the suffixes stay in place
 * for the next fill.
 */
#include "generation/SegmentLines.h"

#include <cstdint>
#include <cstring>

#include "generation/Segment.h"

namespace qorvane {
namespace {

// The bytes of one segment's block, which add() steps over per segment.
constexpr std::size_t kBlockLength = kNumbersPerSegment * SegmentLines::kLineLength;
static_assert(SegmentLines::kLineLength == kSegmentLength + kSuffixLength + 1);

} // namespace

SegmentLines::SegmentLines(std::size_t capacity)
    : m_buffer(std::make_unique<char[]>(capacity * kBlockLength))
    , m_capacity(capacity)
{
    char* line = m_buffer.get();
    for (std::size_t s = 0; s < capacity; ++s) {
        for (std::size_t i = 0; i < kNumbersPerSegment; ++i, line += kLineLength) {
            std::memset(line, '0', kSegmentLength);
            // The suffix is the line's index in its block as four digits, e.g. i = 427 gives
            // "0427".
            line[kSegmentLength + 0] = static_cast<char>('0' + i / 1000);
            line[kSegmentLength + 1] = static_cast<char>('0' + i / 100 % 10);
            line[kSegmentLength + 2] = static_cast<char>('0' + i / 10 % 10);
            line[kSegmentLength + 3] = static_cast<char>('0' + i % 10);
            line[kSegmentLength + 4] = '\n';
        }
    }
}

void SegmentLines::add(std::string_view segment)
{
    // Blocks fill from the front; the header's not-full precondition keeps this inside the
    // allocation.
    char* block = m_buffer.get() + m_used * kBlockLength;
    // The eight bytes at the head of a line: the segment and the suffix's first digit, which
    // changes every thousand lines.
    for (std::size_t thousand = 0; thousand < 10; ++thousand) {
        char head[8];
        // Seven segment digits plus the thousands digit make exactly eight bytes, stored as one
        // 64-bit word; the three lower suffix digits and the line feed set by the constructor stay
        // untouched.
        std::memcpy(head, segment.data(), kSegmentLength);
        head[kSegmentLength] = static_cast<char>('0' + thousand);
        std::uint64_t word;
        std::memcpy(&word, head, sizeof word);
        char* line = block + thousand * 1000 * kLineLength;
        for (std::size_t i = 0; i < 1000; ++i, line += kLineLength)
            std::memcpy(line, &word, sizeof word);
    }
    ++m_used;
}

std::string_view SegmentLines::text() const
{
    return {m_buffer.get(), m_used * kBlockLength};
}

} // namespace qorvane
