#include "generation/GenerateCommand.h"

#include <ostream>
#include <vector>

#include "generation/Segment.h"
#include "generation/SegmentLines.h"

namespace qorvane {
namespace {

constexpr const char* kUsage = "usage: qorvane generate SEGMENT... (or segments on stdin)\n";

/// Segments per write: about 1 MB of output.
constexpr std::size_t kSegmentsPerWrite = 8;

void write(std::ostream& out, std::string_view text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::vector<std::string> wordsOf(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

} // namespace

int runGenerateCommand(std::span<const std::string> args, CommandIo& io)
{
    std::vector<std::string> segments;
    if (args.empty()) {
        const auto input = readCommandInput({}, io);
        if (!input)
            return 1;
        segments = wordsOf(*input);
    } else {
        segments.assign(args.begin(), args.end());
    }
    for (const std::string& segment : segments) {
        if (segment == "--help" || segment == "-h") {
            io.out << kUsage;
            return 0;
        }
        if (!isDigitSegment(segment)) {
            io.err << "qorvane: not a 7-digit segment: '" << segment << "'\n" << kUsage;
            return 2;
        }
    }
    if (segments.empty())
        return 0;
    SegmentLines lines(kSegmentsPerWrite);
    for (const std::string& segment : segments) {
        lines.add(segment);
        if (lines.full()) {
            write(io.out, lines.text());
            lines.clear();
            if (!io.out)
                break;
        }
    }
    write(io.out, lines.text());
    io.out.flush();
    if (!io.out) {
        io.err << "qorvane: cannot write the numbers\n";
        return 1;
    }
    return 0;
}

} // namespace qorvane
