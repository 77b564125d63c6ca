/*
 * Moves lists between text and NumberList: LineItemReader feeds stretches of TextInput to
 * NumberList::appendLines and carries a partial last line over to the next call, while
 * writeLineItems sends items through a LineBuffer to a stream. readCommandItems gathers every
 * item; printKeptItems filters and prints one stretch before reading the next. Both open the
 * input, and any status other than End becomes one message on io.err.
 */
#include "numbers/ListTextIo.h"

#include <ostream>

#include "base/InputLimits.h"
#include "numbers/LineBuffer.h"

namespace qorvane {

bool LineItemReader::open(const std::string& file, std::istream& in)
{
    return m_input.open(file, in);
}

LineItemReader::Status LineItemReader::read(NumberList& list, NumberList::LineOptions options)
{
    constexpr std::size_t kMax = inputlimits::kMaxListLineBytes;
    const std::string_view text = m_input.next(m_keep);
    if (m_input.failed())
        return Status::CannotRead;
    const bool final = m_input.atEnd();
    // Forced to the input limit whatever the caller passed, so appendLines stops before the same
    // lines the check below refuses.
    options.maxLineBytes = kMax;
    // rest is what appendLines did not turn into items: a partial last line, or the line it
    // refused for its length.
    const std::string_view rest = text.substr(list.appendLines(text, final, options));
    // The list stops before a line that is too long; a line the stretch ends inside may
    // already be.
    const std::string_view head = rest.substr(0, kMax + 1);
    const std::size_t lineEnd = head.find_first_of("\r\n");
    // Only a head of kMax + 1 bytes with no line end in it proves the line too long; a shorter
    // tail without one may still be arriving.
    if ((lineEnd == std::string_view::npos ? head.size() : lineEnd) > kMax)
        return Status::LineTooLong;
    m_keep = rest.size();
    return final ? Status::End : Status::Ok;
}

LineItemReader::Status LineItemReader::readAll(NumberList& list,
                                               const NumberList::LineOptions& options)
{
    const std::size_t before = list.size();
    Status status = read(list, options);
    // Room for the rest of a file as dense in items as its first stretch, so that a file of
    // numbers fills the list without regrowing and one of empty lines takes none.
    const std::uint64_t size = m_input.regularFileSize();
    const std::uint64_t done = m_input.bytesRead();
    // Example: a first stretch of 1,048,576 bytes of 12-byte lines adds 87,381 items, a rate of
    // 1/12 per byte; with 103,809,024 bytes left the list reserves about 8,650,752 + 1,024 more.
    // Skipped when the first read ended or failed, nothing was read, or no size beyond the bytes
    // read is reported.
    if (status == Status::Ok && size > done && done > 0) {
        const double perByte =
            static_cast<double>(list.size() - before) / static_cast<double>(done);
        list.reserve(list.size() +
                     static_cast<std::size_t>(perByte * static_cast<double>(size - done)) + 1024);
    }
    while (status == Status::Ok)
        status = read(list, options);
    return status;
}

std::string lineReadFailure(LineItemReader::Status status, const std::string& file,
                            std::error_code error)
{
    const std::string name = file.empty() || file == "-" ? "standard input" : file;
    if (status == LineItemReader::Status::LineTooLong)
        return name + " has a line longer than " + std::to_string(inputlimits::kMaxListLineBytes) +
               " bytes; a list takes one item a line, none that long";
    return "cannot read " + name + (error ? ": " + error.message() : std::string());
}

bool writeLineItems(const NumberList& list, std::ostream& out, std::string_view lineEnd)
{
    LineBuffer lines(
        [&](std::string_view bytes) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(out);
        },
        lineEnd);
    // The result of add is ignored: after a failed write LineBuffer writes nothing more, and the
    // stream state read at the end reports the failure.
    list.forEachText([&](std::string_view t) { lines.add(t); });
    lines.flush();
    out.flush();
    return static_cast<bool>(out);
}

namespace {

bool isStandardInput(const std::string& file)
{
    return file.empty() || file == "-";
}

} // namespace

bool readCommandItems(const std::string& file, CommandIo& io, NumberList& list,
                      const NumberList::LineOptions& options)
{
    if (isStandardInput(file) && !checkStandardInput(io))
        return false;
    LineItemReader reader;
    const auto status = reader.open(file, io.in) ? reader.readAll(list, options)
                                                 : LineItemReader::Status::CannotRead;
    if (status == LineItemReader::Status::End)
        return true;
    io.err << "qorvane: " << lineReadFailure(status, file, reader.error()) << '\n';
    return false;
}

int printKeptItems(const std::string& file, CommandIo& io,
                   const std::function<bool(std::string_view)>& keep)
{
    if (isStandardInput(file) && !checkStandardInput(io))
        return 1;
    LineItemReader reader;
    auto status =
        reader.open(file, io.in) ? LineItemReader::Status::Ok : LineItemReader::Status::CannotRead;
    NumberList stretch;
    while (status == LineItemReader::Status::Ok) {
        // Items read before a too-long line are still filtered and printed before the error is
        // reported.
        status = reader.read(stretch);
        stretch.removeIf([&](std::string_view text) { return !keep(text); });
        if (!writeLineItems(stretch, io.out)) {
            io.err << "qorvane: cannot write the output\n";
            return 1;
        }
        stretch.clear();
    }
    if (status == LineItemReader::Status::End)
        return 0;
    io.err << "qorvane: " << lineReadFailure(status, file, reader.error()) << '\n';
    return 1;
}

} // namespace qorvane
