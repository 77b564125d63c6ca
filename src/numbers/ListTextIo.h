#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <system_error>

#include "base/CommandIo.h"
#include "base/TextInput.h"
#include "numbers/NumberList.h"

namespace qorvane {

// Lists as text, one item per line: how the commands read and print them. Input is read in
// large blocks and parsed straight into a list; text that is not plain ASCII is decoded at the
// edge (TextDecoder). No line may be longer than inputlimits::kMaxListLineBytes.

/// The items of a file or of standard input, a stretch at a time, so a command may work on
/// each stretch as it comes or gather them all.
class LineItemReader {
public:
    enum class Status { Ok, End, CannotRead, LineTooLong };

    /// Opens FILE, or standard input for "" and "-" (see TextInput::open). False when it
    /// cannot be opened.
    bool open(const std::string& file, std::istream& in);

    /// Adds the lines of the next stretch to `list` as `options` say (their maxLineBytes is the
    /// list bound). Ok while more may come, End once the last line is added.
    Status read(NumberList& list, NumberList::LineOptions options = {});

    /// Reads every line into `list`, with room made first for a file of numbers. End when all
    /// went well.
    Status readAll(NumberList& list, const NumberList::LineOptions& options = {});

    /// Why the input could not be opened or read, when the system said.
    std::error_code error() const { return m_input.error(); }

private:
    TextInput m_input;
    std::size_t m_keep = 0; // bytes of a line the last stretch ended inside
};

/// "cannot read FILE[: why]" or why a line was refused, for FILE ("standard input" for "" and
/// "-"); `error` is the reason the system gave, if any.
std::string lineReadFailure(LineItemReader::Status status, const std::string& file,
                            std::error_code error = {});

/// Writes every item followed by `lineEnd`, a large buffer at a time. False on a write error.
bool writeLineItems(const NumberList& list, std::ostream& out, std::string_view lineEnd = "\n");

/// For the commands: every item of FILE or standard input into `list`. False after telling
/// io.err why not.
bool readCommandItems(const std::string& file, CommandIo& io, NumberList& list,
                      const NumberList::LineOptions& options = {});

/// For the commands that filter line by line: prints each item of FILE or standard input that
/// `keep` accepts, a stretch at a time as it is read, so output starts before a pipe ends and
/// memory stays that of one stretch. Returns the exit code (1 after telling io.err a failure).
int printKeptItems(const std::string& file, CommandIo& io,
                   const std::function<bool(std::string_view)>& keep);

} // namespace qorvane
