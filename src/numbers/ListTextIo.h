#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

#include "numbers/NumberList.h"

namespace qorvane {

// Lists as text, one item per line: how the commands read and print them. Input is read in
// large pieces and parsed straight into the list; text that is not plain ASCII is decoded at
// the edge (BOM, UTF-8, or the guess of decodeText).

/// Adds every line of `in` (LF, CR LF or CR) as one item. False on a read error.
bool readLineItems(std::istream& in, NumberList& list);
/// The same from a file; false when it cannot be opened or read.
bool readLineItemsFromFile(const std::filesystem::path& path, NumberList& list);
/// Writes every item followed by `lineEnd`, a large buffer at a time. False on a write error.
bool writeLineItems(const NumberList& list, std::ostream& out, std::string_view lineEnd = "\n");

} // namespace qorvane
