#pragma once

#include <string>
#include <string_view>

namespace qorvane {

/// The text of a numeric workbook cell: the digits of its integer part, so a number like
/// 13800138000 stored as 1.3800138E10 reads as its 11 digits whatever the cell's format.
std::string numericCellText(double value);

/// numericCellText of a number written in XML ("1.3800138E10"); other text as it stands.
std::string numericCellText(std::string_view written);

/// The 1-based column of the letters that open an A1 reference ("AB12" → 28), 0 for none.
unsigned columnOfReference(std::string_view reference);

/// The row of an A1 reference ("AB12" → 12), 0 for none.
unsigned rowOfReference(std::string_view reference);

} // namespace qorvane
