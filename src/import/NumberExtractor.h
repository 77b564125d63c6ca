#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/TextSink.h"
#include "numbers/NumberScanner.h"

namespace qorvane {

/// The extraction routine: hands on every number the recognition rule finds in the text it
/// receives (NumberScanner), left to right, non-overlapping, duplicates kept. From a workbook
/// cell it takes only the first. Running text may arrive cut anywhere: a number split over two
/// stretches is still found. A number whose end the text at hand cannot decide yet (a grouped
/// one that a digit may still follow) is handed on once the next stretch or finish() decides it.
class NumberExtractor : public TextSink, public LineWork {
public:
    using OnNumber = std::function<void(std::string_view number)>;
    /// Numbers handed on a batch at a time, in order: the views last until the call returns.
    using OnNumbers = std::function<void(const std::string_view* numbers, std::size_t count)>;

    NumberExtractor(const RecognitionRule& rule, OnNumber onNumber);
    NumberExtractor(const RecognitionRule& rule, OnNumbers onNumbers);

    void text(std::string_view utf8) override;
    void cell(std::string_view utf8, std::uint32_t row) override;
    void sharedStrings(std::size_t count) override;
    void sharedCell(std::string_view utf8, std::uint32_t row, std::size_t index) override;
    LineWork* lineWork() override { return this; }

    // Whole lines, found on other threads: numbers never run from one line into the next.
    std::unique_ptr<LineFindings> newFindings() const override;
    void find(std::string_view lines, LineFindings& found) const override;
    void take(std::string_view lines, const LineFindings& found) override;

    /// Ends the running text: what it held back is decided as the end of a text, and nothing of
    /// it joins text that arrives later (the next file, say).
    void finish();

    /// The numbers handed on so far.
    std::uint64_t count() const { return m_count; }

private:
    NumberScanner m_scanner;
    OnNumbers m_onNumbers;
    // The undecided end of the running text, with a few bytes before it to look back at; the
    // search resumes at m_carryFrom.
    std::string m_carry;
    std::size_t m_carryFrom = 0;
    std::uint64_t m_count = 0;
    // Per shared string: where its first number starts, kNoNumber, or kNotScanned.
    std::vector<std::uint32_t> m_sharedFirst;

    /// Hands on the numbers from `from` on and returns where the search stopped.
    std::size_t emitAll(std::string_view text, std::size_t from, bool textEnds);
    void keepTail(std::string_view text, std::size_t from);
    void emitFirst(std::string_view text, std::size_t from);
    void handOn(std::string_view text, const NumberScanner::Match* found, std::size_t count);
};

} // namespace qorvane
