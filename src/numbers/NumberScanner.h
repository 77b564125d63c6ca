#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorvane {

struct NumberRules;

/// Which mobile numbers free text is searched for: "1", one of the allowed second digits, nine
/// more digits; and, with written forms on, also the grouped "138-1234-5678" forms and
/// full-width digits.
struct RecognitionRule {
    /// Bit d set: "1d…" may begin a number.
    std::uint16_t secondDigits = 0;
    bool writtenForms = false;

    /// "1[358]\d{9}" without written forms: what the program recognised before the 14x to 19x
    /// segments, and the rule whenever the settings name no second digit.
    static RecognitionRule classic();
    /// The second digits of the "1" + one digit entries of the first-two-digits setting (the
    /// classic three when it has none) and the written-forms switch.
    static RecognitionRule fromRules(const NumberRules& rules);

    /// The unseparated form as a regular expression: "1[358]\d{9}", "1[3-9]\d{9}".
    std::string pattern() const;

    bool operator==(const RecognitionRule&) const = default;
};

/// The one scanner for mobile numbers in text: imports, the processing page, the web search
/// and the extract command all find numbers through it.
///
/// Matches are found left to right without overlap. An unseparated number is found anywhere,
/// inside longer runs of digits and glued to letters. With written forms on, a digit may also be
/// full-width ("０"–"９"), and three groups of 3, 4 and 4 digits joined by one separator, the
/// same both times (space, "-", ".", U+3000, "－", "–"), are a number when no digit stands
/// right before or after them. Text is UTF-8; the number itself is always 11 ASCII digits.
class NumberScanner {
public:
    /// The most bytes a match takes (11 full-width digits and two three-byte separators), plus
    /// the character after it that is looked at.
    static constexpr std::size_t kLongestMatch = 39;
    static constexpr std::size_t kLookahead = 3;
    /// How far a match looks back before its start.
    static constexpr std::size_t kLookbehind = 3;

    struct Match {
        std::size_t start;
        std::uint32_t length; // bytes in the text
        bool plain;           // 11 ASCII digits: the text itself is the number
        char digits[11];      // the number of a match that is not plain
    };

    explicit NumberScanner(const RecognitionRule& rule);

    /// The vector passes, narrowest first. The widest the processor has is used, unless a test
    /// or a benchmark limits it here (for every scanner of the process) to check the others.
    enum class Path { Scalar, Avx2, Avx512 };
    static void limitPath(Path widest);

    const RecognitionRule& rule() const { return m_rule; }

    /// Finds up to `capacity` matches that start at or after `from`; the bytes before `from` are
    /// looked at but never matched. Moves `from` past the last match, or, when fewer than
    /// `capacity` were found, to where the search ended: the end of the text, or with
    /// `textEnds` false the first place that the bytes at hand cannot decide (a number may go
    /// on in the text that follows; that place is never more than kLongestMatch + kLookahead
    /// before the end).
    std::size_t find(std::string_view text, std::size_t& from, bool textEnds, Match* out,
                     std::size_t capacity) const;

    /// The first match at or after `from` in a whole text.
    std::optional<Match> first(std::string_view text, std::size_t from = 0) const;

    /// The 11 ASCII digits of a match: a view of the text itself for a plain match, else of the
    /// match's own copy.
    static std::string_view digits(std::string_view text, const Match& match)
    {
        return match.plain ? text.substr(match.start, 11) : std::string_view(match.digits, 11);
    }

    /// Calls `onNumber(std::string_view digits)` for every number in a whole text; returns how
    /// many.
    template <typename OnNumber>
    std::size_t forEach(std::string_view text, OnNumber&& onNumber) const
    {
        Match found[256];
        std::size_t from = 0;
        std::size_t total = 0;
        std::size_t n;
        do {
            n = find(text, from, true, found, std::size(found));
            for (std::size_t i = 0; i < n; ++i)
                onNumber(digits(text, found[i]));
            total += n;
        } while (n == std::size(found));
        return total;
    }

private:
    RecognitionRule m_rule;
};

} // namespace qorvane
