#pragma once

#include <filesystem>

#include "import/ImportError.h"
#include "import/TextSink.h"

namespace qorvane {

/// Reads the text of a Word 2007+ document (.docx) through libzip and pugixml: the text runs
/// of its main story in order, a line break after each paragraph, tabs and breaks as such.
ImportError readDocx(const std::filesystem::path& path, TextSink& sink);

} // namespace qorvane
