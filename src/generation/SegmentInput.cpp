/*
 * Checks the text typed as a segment. It trims spaces, tabs, carriage returns and line feeds at
 * both ends, then measures the rest in GB18030.
 */
#include "generation/SegmentInput.h"

#include "base/Encoding.h"
#include "generation/Segment.h"

namespace qorvane {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

SegmentInputCheck checkTypedSegment(std::string_view text)
{
    // Only a truly empty text gets the empty message. Blanks alone trim to nothing and get the
    // length message.
    if (text.empty())
        return {{}, kEmptySegmentText};
    const std::string_view segment = trimmed(text);
    // Three digits and two double-byte characters make 7 and pass.
    if (utf8ToGb18030(segment).size() != kSegmentLength)
        return {{}, kSegmentLengthText};
    return {std::string(segment), {}};
}

} // namespace qorvane
