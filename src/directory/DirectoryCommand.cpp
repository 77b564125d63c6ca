/*
 * Runs a stored directory task from the command line and writes the records it collected to a
 * workbook. runDirectoryCommand parses the arguments and checks that the output can be written
 * before the crawl starts. It then loads the settings and the task table, finds the task's row and
 * hands the run to runDirectoryTask, which polls every 50 ms and launches record parsers at the
 * timing's spacing until a stop condition holds. After the crawl, an unreachable site is reported
 * instead of writing an empty workbook; otherwise the slot's records are written under a second
 * InterruptGuard, and a Ctrl-C there abandons the file. Messages from the search go to standard
 * error, and questions are answered No.
 */
#include "directory/DirectoryCommand.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "base/InterruptGuard.h"
#include "base/NullProgress.h"
#include "base/Prompts.h"
#include "base/TextFile.h"
#include "crawl/RunLimit.h"
#include "crawl/StopAwareWait.h"
#include "crawl/UrlParts.h"
#include "db/DataMdb.h"
#include "directory/DirectorySearch.h"
#include "directory/DirectoryTaskTable.h"

namespace qorvane {
namespace {

// Printed with every argument error, each of which exits with 2.
constexpr const char* kUsage = "usage: qorvane directory TASK --out FILE [--for SECONDS]\n";

/// Messages go to standard error, data.mdb named by its whole path; questions are answered No.
class StreamMessages : public MessageBox {
public:
    StreamMessages(std::ostream& err, const ProgramDir& dir)
        : m_err(err)
        , m_dir(dir)
    {
    }
    MessageAnswer show(const std::string& text, MessageIcon, MessageButtons buttons,
                       const std::string&) override
    {
        // The text is compared with kDatabaseFailureText and replaced by the text built from the
        // program directory; any other message is printed as it came.
        m_err << "qorvane: " << (text == kDatabaseFailureText ? databaseFailureText(m_dir) : text)
              << '\n';
        // A Yes/No question gets No and any other button set gets Ok, without waiting for input.
        return asksYesOrNo(buttons) ? MessageAnswer::No : MessageAnswer::Ok;
    }

private:
    std::ostream& m_err;
    const ProgramDir& m_dir;
};

/// Answers every question No, silently: the stored counters are "0", so none is asked.
class AnswerNo : public MessageBox {
public:
    MessageAnswer show(const std::string&, MessageIcon, MessageButtons buttons,
                       const std::string&) override
    {
        // Same answers as StreamMessages, but nothing is printed.
        return asksYesOrNo(buttons) ? MessageAnswer::No : MessageAnswer::Ok;
    }
};

} // namespace

void runDirectoryTask(DirectorySearch& search, std::size_t row,
                      std::optional<std::chrono::milliseconds> limit,
                      const std::atomic<bool>& interrupted)
{
    using Clock = std::chrono::steady_clock;
    // How often the loop checks its stop conditions, so an interrupt, the limit or completion is
    // noticed at most about 50 ms late.
    constexpr std::chrono::milliseconds kPoll{50};
    AnswerNo none;
    // Slots count from 1 while task rows count from 0, so row 0 runs in slot 1.
    DirectorySlot& slot = search.slot(static_cast<int>(row) + 1);
    const auto started = Clock::now();
    // The first parser launches one spacing after the start, not at once.
    auto nextParser = started + search.timing().parserSpacing;
    // A task that fails to start returns before the loop, so stopNow is not called for it.
    if (!search.start(row, none))
        return;
    // Its token is never asked to stop; interruption is seen through `interrupted` at the top of
    // each pass instead.
    std::stop_source never;
    for (;;) {
        const auto now = Clock::now();
        // The limit counts from before start(), so starting time counts against it: with --for 60
        // the loop ends on the first pass at or after 60 000 ms.
        if (interrupted || (limit && now - started >= *limit))
            break;
        if (search.tasks().cell(row, DirectoryTask::Status) == kStatusFinished || slot.drained() ||
            slot.cannotConnect())
            break;
        if (now >= nextParser) {
            // nextParser advances by one spacing per launch, so launches missed during a late poll
            // are caught up one per pass rather than skipped.
            slot.launchParser();
            nextParser += search.timing().parserSpacing;
        }
        waitFor(never.get_token(), kPoll);
    }
    // Reached on every way out of the loop.
    slot.stopNow();
}

int runDirectoryCommand(std::span<const std::string> args, CommandIo& io)
{
    std::string taskName;
    std::string out;
    std::optional<std::chrono::milliseconds> limit;
    // A bare word is the task name, taken once; a second bare word, an unknown option, or
    // --out/--for without a value ends with the usage and exit 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (arg == "--for" && i + 1 < args.size()) {
            // An empty result means the seconds text was refused.
            limit = parseRunLimit(args[++i]);
            if (!limit) {
                io.err << "qorvane: --for needs a number of seconds above 0 and at most "
                       << kMaxRunSeconds << '\n'
                       << kUsage;
                return 2;
            }
        } else if (taskName.empty() && !arg.starts_with("--")) {
            taskName = arg;
        } else {
            io.err << kUsage;
            return 2;
        }
    }
    if (taskName.empty() || out.empty()) {
        io.err << kUsage;
        return 2;
    }

    // Before the crawl, which may take hours: a workbook that could not be written there.
    if (const std::error_code problem = writeProblem(out)) {
        io.err << "qorvane: cannot write " << out << ": " << problem.message() << '\n';
        return 1;
    }
    const auto ini = readSettingsFile(io);
    if (!ini)
        return 1;
    DirectorySearch search(io.programDir, DirectoryHosts::fromIni(*ini));
    StreamMessages messages(io.err, io.programDir);
    if (!search.loadTasksIfEmpty(messages))
        return 1;
    std::optional<std::size_t> row;
    // The first row with a matching name is used, so of duplicate names the earliest wins.
    for (std::size_t r = 0; r < search.tasks().size() && !row; ++r) {
        if (search.tasks().cell(r, DirectoryTask::Name) == taskName)
            row = r;
    }
    if (!row) {
        io.err << "qorvane: no directory task named " << taskName << '\n';
        return 1;
    }
    // A matching row at or past kMaxTasks is refused before any slot is touched.
    if (*row >= DirectoryTaskList::kMaxTasks) {
        io.err << "qorvane: task " << taskName << " lies beyond the ten slots\n";
        return 1;
    }

    bool crawlInterrupted = false;
    {
        // The guard only lives for the crawl; whether it saw an interrupt is read inside its
        // scope, before it is destroyed.
        InterruptGuard interrupts;
        runDirectoryTask(search, *row, limit, InterruptGuard::flag());
        crawlInterrupted = InterruptGuard::requested();
    }
    // No network, or no proxy, is not "no records": say what could not be reached, and write
    // no empty workbook as if the directory had nothing.
    if (const auto unreached = search.slot(static_cast<int>(*row) + 1).reachedNothing();
        unreached && !crawlInterrupted) {
        // The host is shown when the URL splits, otherwise the whole URL.
        const std::optional<UrlParts> parts = splitUrl(unreached->url);
        io.err << "qorvane: could not reach " << (parts ? parts->host : unreached->url);
        if (!unreached->proxy.empty())
            io.err << " through the proxy " << unreached->proxy;
        io.err << "; nothing was fetched, " << out << " not written\n";
        return 1;
    }
    const DirectoryRecords& records = search.slot(static_cast<int>(*row) + 1).records();
    const std::size_t count = records.size();
    // The check is case-sensitive: "out.xlsx" gives Xlsx, while "out.XLSX", "out.xls" or "out"
    // give Xls.
    const WorkbookFormat format =
        out.ends_with(".xlsx") ? WorkbookFormat::Xlsx : WorkbookFormat::Xls;
    NullProgress progress;
    // Ctrl-C ended the crawl above, and the records found are still written, as `search`
    // prints the numbers found; a second one abandons the workbook, whose temporary file goes.
    InterruptGuard interrupts;
    // The record count is fixed here, after the crawl has stopped.
    WorkbookRows rows = recordRows(records, count);
    // The previous stop predicate is kept and still consulted, so the write stops on either it or
    // a Ctrl-C.
    rows.stopRequested = [gone = std::move(rows.stopRequested)] {
        return InterruptGuard::requested() || gone();
    };
    const bool written = writeWorkbook(out, format, rows, progress);
    // Checked before `written`, so an interrupt during the write exits 130 even if writeWorkbook
    // returned true.
    if (InterruptGuard::requested()) {
        io.err << "qorvane: interrupted; not written: " << out << '\n';
        return InterruptGuard::kExitCode;
    }
    if (!written) {
        io.err << "qorvane: cannot write " << out << '\n';
        // A failed write after an interrupted crawl still exits with the interrupt code.
        return crawlInterrupted ? InterruptGuard::kExitCode : 1;
    }
    io.out << "wrote " << count << " records to " << out << '\n';
    if (crawlInterrupted) {
        io.err << "qorvane: interrupted; the records found so far are written\n";
        // A failure in finishOutput gives 1 even after an interrupt.
        return finishOutput(io) ? InterruptGuard::kExitCode : 1;
    }
    return finishOutput(io) ? 0 : 1;
}

} // namespace qorvane
