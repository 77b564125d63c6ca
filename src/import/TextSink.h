#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace qorvane {

/// What a receiver found in a stretch of whole lines (see LineWork).
class LineFindings {
public:
    virtual ~LineFindings() = default;
};

/// The side of a receiver whose work on a line depends on no other line. A reader of a large
/// file may then cut the text into stretches of whole lines and work on several at once: find()
/// runs on any thread, several at a time, and take() on the reader's calling thread, for every
/// stretch in text order. Text handed to the receiver's text() joins them as always.
class LineWork {
public:
    virtual ~LineWork() = default;

    virtual std::unique_ptr<LineFindings> newFindings() const = 0;

    /// Fills `found` (emptying it first) from `lines`, which end with a line feed or the end of
    /// the text and start after one or at the start.
    virtual void find(std::string_view lines, LineFindings& found) const = 0;

    /// What find() found in `lines`, in text order.
    virtual void take(std::string_view lines, const LineFindings& found) = 0;
};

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

    /// The receiver's line-by-line side, if its work on running text has one.
    virtual LineWork* lineWork() { return nullptr; }
};

} // namespace qorvane
