/*
 * Tests a number against a carrier through the rules, or against a range of its first seven
 * characters read as a whole number, and names the criterion for export files.
 */
#include "processing/TypeCriterion.h"

#include "processing/NumberText.h"

namespace qorvane {

TypeCriterion TypeCriterion::ofRangeBoxes(std::string_view lowBox, std::string_view highBox)
{
    // Each box gets a leading "1": "380000" becomes 1380000, and an empty box becomes 1.
    return ofRange(integerValue("1" + std::string(lowBox)),
                   integerValue("1" + std::string(highBox)));
}

bool TypeCriterion::matches(std::string_view number, const NumberRules& rules) const
{
    if (kind == Kind::Carrier)
        return rules.isCarrier(number, carrier);
    // Reading stops at the first non-digit, so "138abcd…" gives 138, below any seven-digit low.
    const std::int64_t segment = integerValue(leadingBytes(number, 7));
    return segment >= low && segment <= high;
}

std::string TypeCriterion::fileKind() const
{
    if (kind == Kind::Carrier)
        return std::string(carrierName(carrier));
    return "指定_" + std::to_string(low) + "-" + std::to_string(high);
}

} // namespace qorvane
