/*
 * Checks and builds conditions on single digits at fixed byte positions of a number.
 */
#include "processing/DigitCriterion.h"

namespace qorvane {

bool DigitCriterion::matches(std::string_view number) const
{
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::string& want = positions[i];
        if (want.empty())
            continue;
        const std::size_t at = i + 1; // position k = i + 2, byte index k - 1
        // A number too short to reach a constrained position fails.
        if (number.size() <= at || number.substr(at, 1) != want)
            return false;
    }
    return true;
}

std::optional<DigitCriterion> DigitCriterion::fromPattern(std::string_view pattern)
{
    if (pattern.size() != 11 || (pattern[0] != '1' && pattern[0] != '?'))
        return std::nullopt;
    DigitCriterion criterion;
    for (std::size_t i = 1; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '?')
            continue;
        if (c < '0' || c > '9')
            return std::nullopt;
        criterion.positions[i - 1] = std::string(1, c);
    }
    return criterion;
}

} // namespace qorvane
