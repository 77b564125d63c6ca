#pragma once

#include <filesystem>
#include <string>

namespace qorvane {

/// Why a file gave no text. A reader that returns anything but None may already have handed
/// some pieces to its sink: the caller drops them, so a failed file adds nothing.
enum class ImportError {
    None,
    CannotOpen,  // missing, a folder, or no permission
    CannotRead,  // an input/output error while reading
    WrongFormat, // not what its name says (a .xls that is no workbook, ...)
    Encrypted,   // protected by a password
    TooLarge,    // past the limits of ImportLimits.h: refused before it costs the memory
    Damaged,     // the right kind of file, but its inner structure is broken
    Stopped,     // the sink asked to stop
};

/// The message the window shows for `error` on `path` (Chinese; empty for None).
std::string importErrorMessage(ImportError error, const std::filesystem::path& path);

/// The same for the command line (English, without the program name), naming the whole path.
std::string importErrorReason(ImportError error, const std::filesystem::path& path);

} // namespace qorvane
