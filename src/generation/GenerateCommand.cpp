#include "generation/GenerateCommand.h"

#include <ostream>
#include <vector>

#include "base/TextInput.h"
#include "generation/Segment.h"
#include "generation/SegmentLines.h"

namespace qorvane {
namespace {

constexpr const char* kUsage = "usage: qorvane generate SEGMENT... (or segments on stdin)\n";

/// Segments per write: about 1 MB of output.
constexpr std::size_t kSegmentsPerWrite = 8;

/// The most of a refused word a message quotes.
constexpr std::size_t kQuotedBytes = 40;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

/// The numbers of segments as they come, a write whenever a buffer of them is full.
class SegmentWriter {
public:
    explicit SegmentWriter(std::ostream& out)
        : m_out(out)
        , m_lines(kSegmentsPerWrite)
    {
    }

    /// False once the output cannot be written.
    bool add(std::string_view segment)
    {
        m_lines.add(segment);
        return !m_lines.full() || flush();
    }

    bool flush()
    {
        const std::string_view text = m_lines.text();
        m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
        m_lines.clear();
        m_out.flush();
        return static_cast<bool>(m_out);
    }

private:
    std::ostream& m_out;
    SegmentLines m_lines;
};

int refuse(CommandIo& io, std::string_view word)
{
    std::string quoted(word.substr(0, kQuotedBytes));
    // Cut at a character's start, so the message stays UTF-8.
    if (word.size() > kQuotedBytes) {
        while (!quoted.empty() && (static_cast<unsigned char>(quoted.back()) & 0xC0) == 0x80)
            quoted.pop_back();
        if (!quoted.empty() && static_cast<unsigned char>(quoted.back()) >= 0xC0)
            quoted.pop_back();
        quoted += "…";
    }
    io.err << "qorvane: not a 7-digit segment: '" << quoted << "'\n" << kUsage;
    return 2;
}

int cannotWrite(CommandIo& io)
{
    io.err << "qorvane: cannot write the numbers\n";
    return 1;
}

/// Segments from standard input, separated by blanks, each expanded as soon as it is read: a
/// pipe's segments go out as they arrive. A word that is no segment ends the run there, as soon
/// as it is seen to be none, so an endless word costs no memory.
int generateFromInput(CommandIo& io)
{
    if (!checkStandardInput(io))
        return 1;
    TextInput input;
    if (!input.open({}, io.in)) {
        io.err << "qorvane: cannot read standard input\n";
        return 1;
    }
    SegmentWriter writer(io.out);
    std::size_t keep = 0;
    do {
        const std::string_view text = input.next(keep);
        if (input.failed()) {
            writer.flush();
            io.err << "qorvane: cannot read standard input\n";
            return 1;
        }
        std::size_t at = 0;
        keep = 0;
        while (at < text.size()) {
            while (at < text.size() && isBlank(text[at]))
                ++at;
            std::size_t end = at;
            while (end < text.size() && !isBlank(text[end]))
                ++end;
            const std::string_view word = text.substr(at, end - at);
            if (end == text.size() && !input.atEnd() && word.size() <= kSegmentLength) {
                keep = word.size(); // the next stretch may go on with it
                break;
            }
            if (!word.empty() && !isDigitSegment(word)) {
                const int code = refuse(io, word);
                return writer.flush() ? code : cannotWrite(io);
            }
            if (!word.empty() && !writer.add(word))
                return cannotWrite(io);
            at = end;
        }
        if (!writer.flush())
            return cannotWrite(io);
    } while (!input.atEnd());
    return 0;
}

} // namespace

int runGenerateCommand(std::span<const std::string> args, CommandIo& io)
{
    if (args.empty())
        return generateFromInput(io);
    for (const std::string& segment : args) {
        if (segment == "--help" || segment == "-h") {
            io.out << kUsage;
            return 0;
        }
        if (!isDigitSegment(segment))
            return refuse(io, segment);
    }
    SegmentWriter writer(io.out);
    for (const std::string& segment : args) {
        if (!writer.add(segment))
            return cannotWrite(io);
    }
    return writer.flush() ? 0 : cannotWrite(io);
}

} // namespace qorvane
