/*
 * Compiles a regular expression with PCRE2 and walks its non-overlapping matches through a Cursor,
 * which keeps the next start offset. The exact kMobile pattern, when not caseless, takes a
 * hand-written scan that needs no PCRE2 match data. Compiled keeps the PCRE2 types inside this
 * file. Each Cursor has its own match data, so several cursors can share one pattern.
 */
#include "numbers/NumberPattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <cstring>
#include <pcre2.h>

namespace qorvane {

struct NumberPattern::Compiled {
    pcre2_code* code = nullptr;
    bool jit = false;
};

namespace {

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::size_t nextMobileMatch(std::string_view text, std::size_t from)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* p = begin + from;
    while (end - p >= 11) {
        // The search stops 10 bytes before the end, so any '1' it finds has the 10 bytes the
        // pattern needs after it. With exactly 11 bytes left, only p itself is searched.
        p = static_cast<const char*>(std::memchr(p, '1', static_cast<std::size_t>(end - p) - 10));
        if (!p)
            break;
        char second = p[1];
        // Same check as [358]; bytes 2 to 10 must then all be digits.
        if (second == '3' || second == '5' || second == '8') {
            int digits = 2;
            while (digits < 11 && isDigit(p[digits]))
                ++digits;
            if (digits == 11)
                return static_cast<std::size_t>(p - begin);
        }
        // A failed candidate moves on by one byte, because a '1' later inside the checked run can
        // still start a match.
        ++p;
    }
    return std::string_view::npos;
}

const NumberPattern& NumberPattern::mobile()
{
    static const NumberPattern pattern(kMobile);
    return pattern;
}

NumberPattern::NumberPattern(std::string_view pattern, bool caseless)
    : m_pattern(pattern)
    , m_compiled(std::make_unique<Compiled>())
    , m_isMobile(pattern == kMobile && !caseless)
{
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    m_compiled->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(),
                      caseless ? PCRE2_CASELESS : 0, &error, &errorOffset, nullptr);
    if (!m_compiled->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument(reinterpret_cast<const char*>(message));
    }
    // A failed JIT compile is not an error: jit stays false and next falls back to pcre2_match.
    m_compiled->jit = pcre2_jit_compile(m_compiled->code, PCRE2_JIT_COMPLETE) == 0;
}

NumberPattern::~NumberPattern()
{
    pcre2_code_free(m_compiled->code);
}

NumberPattern::Cursor::Cursor(const NumberPattern& pattern, std::string_view text)
    : m_pattern(pattern)
    , m_text(text)
{
    if (!pattern.m_isMobile)
        m_matchData = pcre2_match_data_create_from_pattern(pattern.m_compiled->code, nullptr);
}

NumberPattern::Cursor::~Cursor()
{
    pcre2_match_data_free(static_cast<pcre2_match_data*>(m_matchData));
}

bool NumberPattern::Cursor::next(std::string_view& match)
{
    // After an empty match at the very end the offset is size() + 1, which ends the walk.
    if (m_offset > m_text.size())
        return false;
    if (m_pattern.m_isMobile) {
        std::size_t at = nextMobileMatch(m_text, m_offset);
        if (at == std::string_view::npos)
            return false;
        match = m_text.substr(at, 11);
        // The next search starts after this match, so matches never overlap.
        m_offset = at + 11;
        return true;
    }
    auto* data = static_cast<pcre2_match_data*>(m_matchData);
    const Compiled& compiled = *m_pattern.m_compiled;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(m_text.data());
    int rc =
        compiled.jit
            ? pcre2_jit_match(compiled.code, subject, m_text.size(), m_offset, 0, data, nullptr)
            : pcre2_match(compiled.code, subject, m_text.size(), m_offset, 0, data, nullptr);
    // A negative code, meaning no match or a match error, ends the walk.
    if (rc < 0)
        return false;
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    match = m_text.substr(ovector[0], ovector[1] - ovector[0]);
    // An empty match must not stall the scan.
    m_offset = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    return true;
}

std::vector<std::string_view> NumberPattern::findAll(std::string_view text) const
{
    std::vector<std::string_view> matches;
    // The views point into `text` and stay valid only while that text does.
    forEachMatch(text, [&](std::string_view m) { matches.push_back(m); });
    return matches;
}

} // namespace qorvane
