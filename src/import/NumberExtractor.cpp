#include "import/NumberExtractor.h"

#include <algorithm>

#include "import/MobileScanner.h"

namespace qorvane {
namespace {

constexpr std::size_t kNumberLength = 11;
// A number that begins in one stretch reaches at most this far into the next.
constexpr std::size_t kMaxCarry = kNumberLength - 1;
constexpr std::uint32_t kNotScanned = 0xFFFFFFFF;
constexpr std::uint32_t kNoNumber = 0xFFFFFFFE;

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

NumberExtractor::NumberExtractor(OnNumber onNumber)
    : m_onNumber(std::move(onNumber))
{
}

std::size_t NumberExtractor::emitAll(std::string_view text, std::size_t from)
{
    std::size_t found[256];
    std::size_t n;
    do {
        n = findMobileNumbers(text, from, found, std::size(found));
        for (std::size_t i = 0; i < n; ++i)
            m_onNumber(text.substr(found[i], kNumberLength));
        m_count += n;
    } while (n == std::size(found));
    return from;
}

void NumberExtractor::keepTail(std::string_view text, std::size_t from)
{
    // Keeps the earliest place in the last ten bytes (past the last match) where a number could
    // still begin: a '1', then 3, 5 or 8, then only digits up to the end.
    std::size_t start = std::max(from, text.size() > kMaxCarry ? text.size() - kMaxCarry : 0);
    for (std::size_t q = start; q < text.size(); ++q) {
        if (text[q] != '1')
            continue;
        bool open =
            q + 1 == text.size() ||
            ((text[q + 1] == '3' || text[q + 1] == '5' || text[q + 1] == '8') &&
             std::all_of(text.begin() + static_cast<std::ptrdiff_t>(q) + 2, text.end(), isDigit));
        if (open) {
            m_carry.assign(text.substr(q));
            return;
        }
    }
    m_carry.clear();
}

void NumberExtractor::text(std::string_view utf8)
{
    std::size_t from = 0;
    if (!m_carry.empty()) {
        // Joins the held-back bytes to the first bytes of this stretch: every number that
        // begins in them ends within those bytes.
        const std::size_t held = m_carry.size();
        const std::size_t take = std::min(utf8.size(), kMaxCarry);
        m_carry.append(utf8.substr(0, take));
        std::string joined;
        joined.swap(m_carry);
        std::size_t resume = emitAll(joined, 0);
        if (take == utf8.size()) {
            keepTail(joined, resume);
            return;
        }
        from = resume > held ? resume - held : 0;
    }
    keepTail(utf8, emitAll(utf8, from));
}

void NumberExtractor::cell(std::string_view utf8, std::uint32_t)
{
    finish();
    std::size_t at = findMobileNumber(utf8, 0);
    if (at != std::string_view::npos) {
        m_onNumber(utf8.substr(at, kNumberLength));
        ++m_count;
    }
}

void NumberExtractor::sharedStrings(std::size_t count)
{
    m_sharedFirst.assign(count, kNotScanned);
}

void NumberExtractor::sharedCell(std::string_view utf8, std::uint32_t row, std::size_t index)
{
    // A text too long for the table's offsets is scanned each time; no workbook gets there.
    if (index >= m_sharedFirst.size() || utf8.size() >= kNoNumber) {
        cell(utf8, row);
        return;
    }
    finish();
    std::uint32_t& first = m_sharedFirst[index];
    if (first == kNotScanned) {
        const std::size_t at = findMobileNumber(utf8, 0);
        first = at == std::string_view::npos ? kNoNumber : static_cast<std::uint32_t>(at);
    }
    if (first != kNoNumber) {
        m_onNumber(utf8.substr(first, kNumberLength));
        ++m_count;
    }
}

void NumberExtractor::finish()
{
    m_carry.clear();
}

} // namespace qorvane
