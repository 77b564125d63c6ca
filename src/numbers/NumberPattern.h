#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

/// A regular expression compiled once with PCRE2 (JIT when the platform has it), matched on
/// bytes: every non-overlapping match, left to right. Safe to share between threads.
class NumberPattern {
public:
    /// "1[358]\d{9}": what the program recognises as a mobile number in free text.
    static constexpr std::string_view kMobile = R"(1[358]\d{9})";

    /// The shared compiled form of kMobile.
    static const NumberPattern& mobile();

    /// Throws std::invalid_argument with PCRE2's message when the pattern does not compile.
    explicit NumberPattern(std::string_view pattern, bool caseless = false);
    ~NumberPattern();
    NumberPattern(const NumberPattern&) = delete;
    NumberPattern& operator=(const NumberPattern&) = delete;

    const std::string& pattern() const { return m_pattern; }

    /// Calls `onMatch(std::string_view)` for every match. Returns the number of matches.
    template <typename OnMatch>
    std::size_t forEachMatch(std::string_view text, OnMatch&& onMatch) const
    {
        std::size_t count = 0;
        Cursor cursor(*this, text);
        std::string_view match;
        while (cursor.next(match)) {
            onMatch(match);
            ++count;
        }
        return count;
    }

    std::vector<std::string_view> findAll(std::string_view text) const;

    /// Walks the matches of one text.
    class Cursor {
    public:
        Cursor(const NumberPattern& pattern, std::string_view text);
        ~Cursor();
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;
        bool next(std::string_view& match);

    private:
        const NumberPattern& m_pattern;
        std::string_view m_text;
        std::size_t m_offset = 0;
        void* m_matchData = nullptr;
    };

private:
    struct Compiled;
    std::string m_pattern;
    std::unique_ptr<Compiled> m_compiled;
    bool m_isMobile = false;
};

/// The kMobile search written out by hand: the same matches, several times faster than a
/// general engine on the megabytes of text an import or a crawl feeds it.
std::size_t nextMobileMatch(std::string_view text, std::size_t from);

} // namespace qorvane
