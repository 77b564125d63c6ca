/*
 * Runs the extraction routine over a file or an in-memory text and gathers what it finds into an
 * ImportResult while driving the progress bar. collect builds a CollectingSink that forwards text,
 * cells and shared cells to a NumberExtractor and passes stop requests to the reader. It then
 * calls finish() so any held-back running text is decided before the result is judged.
 */
#include "import/NumberImport.h"

#include "import/NumberExtractor.h"
#include "import/TextReader.h"

namespace qorvane {
namespace {

/// Collects the extraction routine's numbers and drives the progress.
class CollectingSink : public TextSink {
public:
    // The lambda keeps a reference to `result`, so the sink must not outlive it; in collect both
    // live in the same scope.
    CollectingSink(ImportResult& result, const RecognitionRule& rule, Progress& progress,
                   std::stop_token stop)
        : m_extractor(rule, [&result](std::string_view n) { result.numbers.add(n); })
        , m_progress(progress)
        , m_stop(std::move(stop))
    {
    }

    void text(std::string_view utf8) override { m_extractor.text(utf8); }
    void sheet(std::uint32_t rows) override
    {
        m_progress.setMaximum(rows);
        m_progress.setPosition(0);
    }
    void cell(std::string_view utf8, std::uint32_t row) override
    {
        m_progress.setPosition(row);
        m_extractor.cell(utf8, row);
    }
    void sharedStrings(std::size_t count) override { m_extractor.sharedStrings(count); }
    void sharedCell(std::string_view utf8, std::uint32_t row, std::size_t index) override
    {
        m_progress.setPosition(row);
        m_extractor.sharedCell(utf8, row, index);
    }
    bool stopRequested() const override { return m_stop.stop_requested(); }
    LineWork* lineWork() override { return m_extractor.lineWork(); }
    void finish() { m_extractor.finish(); }

private:
    NumberExtractor m_extractor;
    Progress& m_progress;
    std::stop_token m_stop;
};

template <typename Read>
ImportResult collect(const RecognitionRule& rule, Progress& progress, std::stop_token stop,
                     Read&& read)
{
    ImportResult result;
    // Maximum 0 shows a moving bar until a workbook sheet sets its row count.
    progress.setMaximum(0);
    CollectingSink sink(result, rule, progress, std::move(stop));
    result.error = read(sink);
    // Comes after the read so that a number at the very end of running text, still held back, is
    // handed on.
    sink.finish();
    // A failed or stopped import drops every number found so far.
    if (result.error != ImportError::None)
        result.numbers.clear();
    progress.setPosition(0);
    return result;
}

} // namespace

ImportResult importNumbers(const std::filesystem::path& path, ImportFormat format,
                           const RecognitionRule& rule, Progress& progress, std::stop_token stop)
{
    return collect(rule, progress, std::move(stop),
                   [&](TextSink& sink) { return readImportFile(path, format, sink); });
}

ImportResult importNumbersFromText(std::string_view text, const RecognitionRule& rule,
                                   Progress& progress, std::stop_token stop)
{
    return collect(rule, progress, std::move(stop),
                   [&](TextSink& sink) { return readTextBytes(text, sink); });
}

std::filesystem::path exportFileName(const std::string& chosen)
{
    // The size check keeps `size() - 4` from wrapping for short names, so "ab" becomes "ab.txt".
    if (chosen.size() >= 4 && chosen.compare(chosen.size() - 4, 4, ".txt") == 0)
        return std::filesystem::path(chosen);
    return std::filesystem::path(chosen + ".txt");
}

} // namespace qorvane
