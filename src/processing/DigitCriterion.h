#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qorvane {

/// "按号码数值": a condition on single digit positions 2 to 11 (position 1 is always "1" and
/// is not tested).
struct DigitCriterion {
    /// The texts of positions 2 to 11; an empty text places no condition on its position.
    std::array<std::string, 10> positions;

    /// For every position k with a text: the number has a byte at k and it equals the text.
    /// With every text empty, every number meets it.
    bool matches(std::string_view number) const;

    /// From an 11-character pattern such as "1?????????8": "?" is a free position, any other
    /// character a digit the position must hold. The first character must be "1" or "?".
    /// nullopt for any other pattern.
    static std::optional<DigitCriterion> fromPattern(std::string_view pattern);
};

} // namespace qorvane
