#pragma once

#include "base/CommandIo.h"

namespace qorvane {

/// `qorvane extract [FILE…]`: every mobile number in the files (text in any encoding, .xls,
/// .xlsx, .doc, .docx; at most one per workbook cell), in order, duplicates kept, one per line.
/// Standard input ("-") when no file is given. Text is written out as it is read, so a pipe's
/// numbers appear while it runs. A file that cannot be read adds nothing (a text that fails part
/// way, only what was already written), is reported on standard error, and makes the exit code
/// 1.
int runExtractCommand(std::span<const std::string> args, CommandIo& io);

} // namespace qorvane
