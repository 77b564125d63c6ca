/*
 * Compiles a pattern with PCRE2 and lists every non-overlapping match. Two helpers turn a
 * RecognitionRule into an equivalent regular expression and reduce its matches to ASCII digit
 * strings, for comparison with the hand-written scanner. The compiled code is kept as void*, so
 * the header needs no pcre2.h, and each method casts it back.
 */
#include "support/Pcre2Pattern.h"

// This selects the 8-bit library functions and must come before pcre2.h.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace qorvane {

Pcre2Pattern::Pcre2Pattern(std::string_view pattern, bool caseless)
{
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                           caseless ? PCRE2_CASELESS : 0, &error, &errorOffset, nullptr);
    if (!m_code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument(reinterpret_cast<const char*>(message));
    }
}

Pcre2Pattern::~Pcre2Pattern()
{
    pcre2_code_free(static_cast<pcre2_code*>(m_code));
}

std::vector<std::string_view> Pcre2Pattern::findAll(std::string_view text) const
{
    auto* code = static_cast<pcre2_code*>(m_code);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    std::vector<std::string_view> matches;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    PCRE2_SIZE offset = 0;
    // The test offset <= size still allows an empty match at the end. For example, "a*" on "b"
    // gives an empty match at 0, then one at 1, and then offset 2 stops the loop.
    while (offset <= text.size() &&
           pcre2_match(code, subject, text.size(), offset, 0, data, nullptr) >= 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        matches.push_back(text.substr(ovector[0], ovector[1] - ovector[0]));
        // An empty match must not stall the scan.
        offset = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    pcre2_match_data_free(data);
    return matches;
}

std::string recognitionRegex(const RecognitionRule& rule)
{
    std::string set;
    std::string wideSet;
    for (int d = 0; d <= 9; ++d) {
        // secondDigits is a bitmask in which bit d allows d as the second digit. With bits 3 and 5
        // set, set is "35" and wideSet is "\x93\x95": to_string gives the decimal 93, which PCRE2
        // reads as a hex escape.
        if (rule.secondDigits >> d & 1) {
            set += static_cast<char>('0' + d);
            wideSet += "\\x" + std::to_string(90 + d); // U+FF10 + d is EF BC 90 + d
        }
    }
    // This form uses only ASCII digits, unseparated and with no lookarounds: a 1, an allowed
    // digit, then nine more.
    if (!rule.writtenForms)
        return "1[" + set + "][0-9]{9}";
    const std::string digit = R"((?:[0-9]|\xEF\xBC[\x90-\x99]))";
    const std::string head = R"((?:1|\xEF\xBC\x91)(?:[)" + set + R"(]|\xEF\xBC[)" + wideSet + "])";
    const std::string separator = R"(( |-|\.|\xE3\x80\x80|\xEF\xBC\x8D|\xE2\x80\x93))";
    // Unseparated first; then three groups with the same separator twice and no digit around.
    return head + digit + "{9}|" + R"((?<![0-9])(?<!\xEF\xBC[\x90-\x99]))" + head + digit +
           separator + digit + "{4}\\1" + digit + "{4}" + R"((?![0-9]|\xEF\xBC[\x90-\x99]))";
}

std::vector<std::string> matchDigits(const std::vector<std::string_view>& matches)
{
    std::vector<std::string> numbers;
    for (std::string_view m : matches) {
        std::string digits;
        for (std::size_t i = 0; i < m.size(); ++i) {
            const auto c = static_cast<unsigned char>(m[i]);
            if (c >= '0' && c <= '9')
                digits += static_cast<char>(c);
            else if (c == 0xEF && m.substr(i + 1, 1) == "\xBC" && i + 2 < m.size() &&
                     static_cast<unsigned char>(m[i + 2] - '\x90') <= 9) {
                digits += static_cast<char>('0' + (static_cast<unsigned char>(m[i + 2]) - 0x90));
                // This skips the rest of the three-byte full-width digit. Other bytes, the
                // separators, are dropped.
                i += 2;
            }
        }
        numbers.push_back(std::move(digits));
    }
    return numbers;
}

} // namespace qorvane
