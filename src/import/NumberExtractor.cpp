#include "import/NumberExtractor.h"

#include <algorithm>

namespace qorvane {
namespace {

constexpr std::uint32_t kNotScanned = 0xFFFFFFFF;
constexpr std::uint32_t kNoNumber = 0xFFFFFFFE;
// Joined to the held-back bytes from the next stretch: enough that every place in them is
// decided, and that the search goes on in that stretch with its look-back inside it.
constexpr std::size_t kJoin =
    NumberScanner::kLongestMatch + NumberScanner::kLookahead + NumberScanner::kLookbehind;
// A vector pass stopped by a full batch repeats part of its round.
constexpr std::size_t kBatch = 1024;

struct FoundMatches : LineFindings {
    std::vector<NumberScanner::Match> matches;
};

} // namespace

NumberExtractor::NumberExtractor(const RecognitionRule& rule, OnNumber onNumber)
    : NumberExtractor(rule, [onNumber = std::move(onNumber)](const std::string_view* numbers,
                                                             std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            onNumber(numbers[i]);
    })
{
}

NumberExtractor::NumberExtractor(const RecognitionRule& rule, OnNumbers onNumbers)
    : m_scanner(rule)
    , m_onNumbers(std::move(onNumbers))
{
}

void NumberExtractor::handOn(std::string_view text, const NumberScanner::Match* found,
                             std::size_t count)
{
    std::string_view numbers[kBatch];
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kBatch, count - done);
        for (std::size_t i = 0; i < n; ++i)
            numbers[i] = NumberScanner::digits(text, found[done + i]);
        m_onNumbers(numbers, n);
        m_count += n;
        done += n;
    }
}

std::size_t NumberExtractor::emitAll(std::string_view text, std::size_t from, bool textEnds)
{
    NumberScanner::Match found[kBatch];
    std::size_t n;
    do {
        n = m_scanner.find(text, from, textEnds, found, kBatch);
        handOn(text, found, n);
    } while (n == kBatch);
    return from;
}

std::unique_ptr<LineFindings> NumberExtractor::newFindings() const
{
    return std::make_unique<FoundMatches>();
}

void NumberExtractor::find(std::string_view lines, LineFindings& found) const
{
    std::vector<NumberScanner::Match>& matches = static_cast<FoundMatches&>(found).matches;
    matches.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t had = matches.size();
        matches.resize(had + kBatch);
        const std::size_t n = m_scanner.find(lines, from, true, matches.data() + had, kBatch);
        matches.resize(had + n);
        if (n < kBatch)
            return;
    }
}

void NumberExtractor::take(std::string_view lines, const LineFindings& found)
{
    // Whatever running text came before ends at a line start.
    finish();
    const auto& matches = static_cast<const FoundMatches&>(found).matches;
    handOn(lines, matches.data(), matches.size());
}

void NumberExtractor::keepTail(std::string_view text, std::size_t from)
{
    const std::size_t context = std::min(from, NumberScanner::kLookbehind);
    m_carry.assign(text.substr(from - context));
    m_carryFrom = context;
}

void NumberExtractor::text(std::string_view utf8)
{
    std::size_t from = 0;
    if (!m_carry.empty()) {
        const std::size_t held = m_carry.size();
        const std::size_t take = std::min(utf8.size(), kJoin);
        std::string joined;
        joined.swap(m_carry);
        joined.append(utf8.substr(0, take));
        const std::size_t stopped = emitAll(joined, m_carryFrom, false);
        if (take == utf8.size()) {
            keepTail(joined, stopped);
            return;
        }
        // Every place within the held-back bytes and the first ones of this stretch is decided
        // in `joined`: the search goes on in this stretch past them.
        from = stopped - held;
    }
    keepTail(utf8, emitAll(utf8, from, false));
}

void NumberExtractor::emitFirst(std::string_view text, std::size_t from)
{
    if (auto match = m_scanner.first(text, from)) {
        const std::string_view number = NumberScanner::digits(text, *match);
        m_onNumbers(&number, 1);
        ++m_count;
    }
}

void NumberExtractor::cell(std::string_view utf8, std::uint32_t)
{
    finish();
    emitFirst(utf8, 0);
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
        const auto match = m_scanner.first(utf8);
        first = match ? static_cast<std::uint32_t>(match->start) : kNoNumber;
    }
    if (first != kNoNumber)
        emitFirst(utf8, first);
}

void NumberExtractor::finish()
{
    if (!m_carry.empty())
        emitAll(m_carry, m_carryFrom, true);
    m_carry.clear();
    m_carryFrom = 0;
}

} // namespace qorvane
