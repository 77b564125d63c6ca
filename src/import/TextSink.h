#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qorvane {

/// Receives what an import source holds, in its order, as UTF-8. Readers know nothing of the
/// lists the text ends up in; the extraction routine is one such receiver.
class TextSink {
public:
    virtual ~TextSink() = default;

    /// The next stretch of running text. Stretches join: a number may run on from one into the
    /// next, so a reader may cut its text anywhere.
    virtual void text(std::string_view utf8) = 0;

    /// A workbook starts its next sheet; its cells lie in rows 1 to `rows`.
    virtual void sheet(std::uint32_t rows) { (void)rows; }

    /// One non-empty workbook cell, whole, in row `row` (from 1). Cells never join each other.
    virtual void cell(std::string_view utf8, std::uint32_t row) = 0;

    /// A workbook's table of `count` shared strings, which later cells name by index.
    virtual void sharedStrings(std::size_t count) { (void)count; }

    /// A cell whose text is entry `index` of the shared-string table: thousands of cells may
    /// name one long text, so a receiver may work on each entry once and remember what it found.
    virtual void sharedCell(std::string_view utf8, std::uint32_t row, std::size_t index)
    {
        (void)index;
        cell(utf8, row);
    }

    /// Asked between pieces; true makes the reader stop early with ImportError::Stopped.
    virtual bool stopRequested() const { return false; }
};

} // namespace qorvane
