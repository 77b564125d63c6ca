#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/TextSink.h"

namespace qorvane {

/// The extraction routine: hands on every match of the mobile-number pattern
/// (NumberPattern::mobile()) in the text it receives, left to right, non-overlapping, duplicates
/// kept; a match may lie inside a longer run of digits. From a workbook cell it takes only the
/// first match. Running text may arrive cut anywhere: a number split over two stretches is
/// still found.
class NumberExtractor : public TextSink {
public:
    using OnNumber = std::function<void(std::string_view number)>;

    explicit NumberExtractor(OnNumber onNumber);

    void text(std::string_view utf8) override;
    void cell(std::string_view utf8, std::uint32_t row) override;
    void sharedStrings(std::size_t count) override;
    void sharedCell(std::string_view utf8, std::uint32_t row, std::size_t index) override;

    /// Ends the running text: the start of a number at its very end stays unmatched and does not
    /// join text that arrives later (the next file, say).
    void finish();

    /// The numbers handed on so far.
    std::uint64_t count() const { return m_count; }

private:
    OnNumber m_onNumber;
    std::string m_carry; // the end of the last stretch that may begin a number
    std::uint64_t m_count = 0;
    // Per shared string: where its first number starts, kNoNumber, or kNotScanned.
    std::vector<std::uint32_t> m_sharedFirst;

    std::size_t emitAll(std::string_view text, std::size_t from);
    void keepTail(std::string_view text, std::size_t from);
};

} // namespace qorvane
