/*
 * Tests a number against the enabled parts of the combination criterion, each part a plain scan of
 * the number's bytes.
 */
#include "processing/CombinationCriterion.h"

namespace qorvane {

bool CombinationCriterion::hasRun(std::string_view number, std::int64_t length)
{
    if (length <= 0)
        return true;
    const std::size_t want = static_cast<std::size_t>(length > 10 ? 10 : length);
    // The table holds runs of digits only, so its first N characters occur exactly where the
    // number holds N equal digits in a row.
    std::size_t run = 0;
    // run counts the equal digits ending at the current byte, and any non-digit breaks it. With
    // length 4, "13888812345" reaches run 4 on the fourth 8 and returns true.
    char last = 0;
    for (char c : number) {
        if (c < '0' || c > '9') {
            run = 0;
            continue;
        }
        run = (run > 0 && c == last) ? run + 1 : 1;
        last = c;
        if (run >= want)
            return true;
    }
    return false;
}

bool CombinationCriterion::occursAtLeast(std::string_view number, std::string_view needle,
                                         std::int64_t times)
{
    if (times <= 0 || needle.empty())
        return true;
    std::int64_t hits = 0;
    // Restarting one byte after each hit counts overlapping hits: "88" occurs twice in "888".
    for (std::size_t from = number.find(needle); from != std::string_view::npos;
         from = number.find(needle, from + 1)) {
        if (++hits >= times)
            return true;
    }
    return false;
}

bool CombinationCriterion::matches(std::string_view number) const
{
    if (!anyOn())
        return false;
    // An empty text is found at index 0, so it adds no condition.
    if (stringOn && number.find(text) == std::string_view::npos)
        return false;
    if (runOn && !hasRun(number, runLength))
        return false;
    if (countOn && !occursAtLeast(number, digit, count))
        return false;
    return true;
}

} // namespace qorvane
