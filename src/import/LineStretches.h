#pragma once

#include <cstddef>
#include <cstdint>

#include "import/ImportError.h"
#include "import/InputFile.h"
#include "import/TextSink.h"

namespace qorvane {

/// How far readLineStretches got.
struct StretchesRead {
    ImportError error = ImportError::None;
    bool whole = false;    // it read to the end of the text
    std::uint64_t end = 0; // otherwise: the start of the line where it stopped
    // Of the lines before `end`, all UTF-8: how many held a byte beyond ASCII, counted up to
    // TextDecoder::kLineEvidence (see TextDecoder::resumeAtLine).
    std::size_t linesBeyondAscii = 0;
};

/// Works on a UTF-8 text in a positional source from `start` on (a line start) with several
/// threads at once: each reads a stretch of about a megabyte that begins and ends at line
/// boundaries, checks that it is UTF-8 and has `work` find in it; the calling thread hands what
/// they found to `work` in text order. It stops early, at the start of the stretch, where a
/// stretch is not UTF-8 or one of its lines runs on for more than a megabyte: the caller reads
/// on from `end` line by line, as it would have without the threads. Lines depend on nothing
/// around them, so the result is the same either way. When its threads cannot be started it reads
/// nothing and returns at `start`, so that the caller reads it all in one pass.
StretchesRead readLineStretches(ByteSource& source, std::uint64_t start, TextSink& sink,
                                LineWork& work);

/// Whether readLineStretches is worth its threads for a text of `size` bytes on this machine.
bool worthStretches(std::uint64_t size);

} // namespace qorvane
