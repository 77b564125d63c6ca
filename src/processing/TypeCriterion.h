#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/NumberRules.h"

namespace qorvane {

/// "按号码类型": the numbers of one carrier, or of a range of 7-digit segments ("指定").
struct TypeCriterion {
    enum class Kind { Carrier, Range };

    Kind kind = Kind::Carrier;
    Carrier carrier = Carrier::Mobile;
    std::int64_t low = 0;  ///< range: the lowest segment, as a whole number
    std::int64_t high = 0; ///< range: the highest segment, both ends included

    static TypeCriterion ofCarrier(Carrier carrier) { return {Kind::Carrier, carrier, 0, 0}; }
    static TypeCriterion ofRange(std::int64_t low, std::int64_t high)
    {
        return {Kind::Range, Carrier::Mobile, low, high};
    }
    /// The range of the dialog's two boxes: "1" followed by each box's digits.
    static TypeCriterion ofRangeBoxes(std::string_view lowBox, std::string_view highBox);

    /// Carrier: the carrier test of `rules`. Range: the integer value of the number's first
    /// seven characters lies from low to high (a range with low above high matches nothing).
    bool matches(std::string_view number, const NumberRules& rules) const;

    /// The kind in export file names: "移动", "联通", "电信", or "指定_" + low + "-" + high.
    std::string fileKind() const;

    bool operator==(const TypeCriterion&) const = default;
};

} // namespace qorvane
