/*
 * Turns workbook cell contents into text. A numeric value becomes the digits of its integer part,
 * and an A1 reference splits into its column and row numbers. Non-finite numbers and failed
 * formatting give an empty string, and an unreadable reference gives 0.
 */
#include "import/CellText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qorvane {

std::string numericCellText(double value)
{
    if (!std::isfinite(value))
        return {};
    char buffer[400];
    // "%.0f" prints every integer digit without an exponent, e.g. 1.3800138E10 gives
    // "13800138000"; 400 bytes hold the largest double's 309 digits.
    int n = std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value));
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return {};
    std::string text(buffer, static_cast<std::size_t>(n));
    // A value such as -0.5 truncates to negative zero, which prints as "-0" and is mapped to "0".
    return text == "-0" ? "0" : text;
}

std::string numericCellText(std::string_view written)
{
    double value = 0;
    auto [end, ec] = std::from_chars(written.data(), written.data() + written.size(), value);
    // Text that is not one whole number, such as "12a", is returned unchanged.
    if (ec != std::errc() || end != written.data() + written.size())
        return std::string(written);
    return numericCellText(value);
}

unsigned columnOfReference(std::string_view reference)
{
    unsigned column = 0;
    for (char c : reference) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            break;
        column = column * 26 + static_cast<unsigned>(c - 'A' + 1);
        // The cap stops column·26 from overflowing; e.g. "AB" gives 1·26+2 = 28.
        if (column > (1u << 24))
            return 0;
    }
    return column;
}

unsigned rowOfReference(std::string_view reference)
{
    std::size_t at = 0;
    // Letters are skipped and the digits that follow are parsed; with no digits, from_chars fails
    // and the row is 0.
    while (at < reference.size() && !(reference[at] >= '0' && reference[at] <= '9'))
        ++at;
    unsigned row = 0;
    auto [end, ec] =
        std::from_chars(reference.data() + at, reference.data() + reference.size(), row);
    return ec == std::errc() ? row : 0;
}

} // namespace qorvane
