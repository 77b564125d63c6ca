#include "generation/SegmentExpansion.h"

#include "generation/Segment.h"
#include "generation/SegmentLines.h"

namespace qorvane {

namespace {

/// Segments whose lines are parsed into the list at once: about 1 MB of text.
constexpr std::size_t kSegmentsPerBatch = 8;

/// The way for any segment text: each number spelled and added on its own.
void addOneByOne(std::string_view segment, NumberList& list)
{
    // The number is spelled once and its last four digits are counted up in place, so no item
    // costs an allocation.
    std::string number(segment);
    number.append(kSuffixLength, '0');
    char* suffix = number.data() + segment.size();
    for (std::size_t i = 0; i < kNumbersPerSegment; ++i) {
        list.add(number);
        for (std::size_t d = kSuffixLength; d-- > 0;) {
            if (suffix[d] != '9') {
                ++suffix[d];
                break;
            }
            suffix[d] = '0'; // carry through the nines
        }
    }
}

} // namespace

void expandSegment(std::string_view segment, NumberList& list)
{
    if (!isDigitSegment(segment)) {
        addOneByOne(segment, list);
        return;
    }
    SegmentLines lines(1);
    lines.add(segment);
    list.appendLines(lines.text(), true);
}

bool expandSegments(std::span<const std::string> segments, NumberList& list, std::stop_token stop,
                    std::atomic<std::uint64_t>* generated)
{
    list.reserve(list.size() + segments.size() * kNumbersPerSegment);
    // Digit segments go in as lines of text, which the list parses eight digits at a time;
    // that is several times faster than spelling and adding each number.
    SegmentLines lines(kSegmentsPerBatch);
    std::size_t pending = 0;
    auto flush = [&] {
        list.appendLines(lines.text(), true);
        lines.clear();
        if (generated)
            generated->fetch_add(pending * kNumbersPerSegment, std::memory_order_relaxed);
        pending = 0;
    };
    for (const std::string& segment : segments) {
        if (stop.stop_requested())
            return false;
        if (isDigitSegment(segment)) {
            lines.add(segment);
            ++pending;
            if (lines.full())
                flush();
        } else {
            flush(); // keeps the order of the segments
            addOneByOne(segment, list);
            if (generated)
                generated->fetch_add(kNumbersPerSegment, std::memory_order_relaxed);
        }
    }
    flush();
    return true;
}

} // namespace qorvane
