#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvane {

/// The digit-run table: ten equal digits, "1111111111" first and "0000000000" last.
inline constexpr std::array<std::string_view, 10> kDigitRuns = {
    "1111111111", "2222222222", "3333333333", "4444444444", "5555555555",
    "6666666666", "7777777777", "8888888888", "9999999999", "0000000000"};

/// "按组合特征": up to three parts, each switched on or off; the parts that are on must all hold.
/// With no part on, no number meets it.
struct CombinationCriterion {
    bool stringOn = false;
    std::string text; ///< S: occurs in the number
    bool runOn = false;
    std::int64_t runLength = 0; ///< N: a run of N equal digits (above 10 acts as 10)
    bool countOn = false;
    std::int64_t count = 0; ///< M: how often `digit` occurs at least
    std::string digit;      ///< d

    bool anyOn() const { return stringOn || runOn || countOn; }
    /// A part with nothing to look for (empty S, N of 0 or below, empty d, M of 0 or below)
    /// places no condition.
    bool matches(std::string_view number) const;

    /// The run part alone: for some entry of kDigitRuns, its first `length` characters occur in
    /// `number`.
    static bool hasRun(std::string_view number, std::int64_t length);
    /// The count part alone: `needle` occurs at least `times` times, each search going on from
    /// the byte after the previous hit.
    static bool occursAtLeast(std::string_view number, std::string_view needle, std::int64_t times);
};

} // namespace qorvane
