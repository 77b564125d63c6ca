#include "directory/DirectoryCommand.h"

#include <algorithm>
#include <charconv>
#include <ostream>

#include "base/InterruptGuard.h"
#include "base/NullProgress.h"
#include "base/Prompts.h"
#include "crawl/StopAwareWait.h"
#include "crawl/UrlParts.h"
#include "db/DataMdb.h"
#include "directory/DirectorySearch.h"
#include "directory/DirectoryTaskTable.h"

namespace qorvane {
namespace {

constexpr const char* kUsage = "usage: qorvane directory TASK --out FILE [--for SECONDS]\n";

// A century: a run is not meant to outlast it, and its milliseconds fit any clock.
constexpr long long kMaxSeconds = 100LL * 365 * 24 * 3600;

/// The time --for allows: plain decimal seconds ("90", "0.5") above 0 and at most kMaxSeconds.
/// Anything else (a sign, an exponent, "inf", "nan") is refused rather than cast.
std::optional<std::chrono::milliseconds> runLimit(const std::string& text)
{
    const auto dot = text.find('.');
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view whole = std::string_view(text).substr(0, dot);
    const std::string_view fraction =
        dot == std::string::npos ? std::string_view() : std::string_view(text).substr(dot + 1);
    if (whole.empty() || !digits(whole) || !digits(fraction) ||
        (dot != std::string::npos && fraction.empty()))
        return std::nullopt;
    double seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    if (!(seconds > 0) || seconds > static_cast<double>(kMaxSeconds))
        return std::nullopt;
    // A positive time never rounds down to none.
    return std::max(std::chrono::milliseconds(1), std::chrono::ceil<std::chrono::milliseconds>(
                                                      std::chrono::duration<double>(seconds)));
}

/// Messages go to standard error; questions are answered No.
class StreamMessages : public MessageBox {
public:
    explicit StreamMessages(std::ostream& err)
        : m_err(err)
    {
    }
    MessageAnswer show(const std::string& text, MessageIcon, MessageButtons buttons,
                       const std::string&) override
    {
        m_err << "qorvane: " << text << '\n';
        return asksYesOrNo(buttons) ? MessageAnswer::No : MessageAnswer::Ok;
    }

private:
    std::ostream& m_err;
};

/// Answers every question No, silently: the stored counters are "0", so none is asked.
class AnswerNo : public MessageBox {
public:
    MessageAnswer show(const std::string&, MessageIcon, MessageButtons buttons,
                       const std::string&) override
    {
        return asksYesOrNo(buttons) ? MessageAnswer::No : MessageAnswer::Ok;
    }
};

} // namespace

void runDirectoryTask(DirectorySearch& search, std::size_t row,
                      std::optional<std::chrono::milliseconds> limit,
                      const std::atomic<bool>& interrupted)
{
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kPoll{50};
    AnswerNo none;
    DirectorySlot& slot = search.slot(static_cast<int>(row) + 1);
    const auto started = Clock::now();
    auto nextParser = started + search.timing().parserSpacing;
    if (!search.start(row, none))
        return;
    std::stop_source never;
    for (;;) {
        const auto now = Clock::now();
        if (interrupted || (limit && now - started >= *limit))
            break;
        if (search.tasks().cell(row, DirectoryTask::Status) == kStatusFinished || slot.drained() ||
            slot.cannotConnect())
            break;
        if (now >= nextParser) {
            slot.launchParser();
            nextParser += search.timing().parserSpacing;
        }
        waitFor(never.get_token(), kPoll);
    }
    slot.stopNow();
}

int runDirectoryCommand(std::span<const std::string> args, CommandIo& io)
{
    std::string taskName;
    std::string out;
    std::optional<std::chrono::milliseconds> limit;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--out" && i + 1 < args.size()) {
            out = args[++i];
        } else if (arg == "--for" && i + 1 < args.size()) {
            limit = runLimit(args[++i]);
            if (!limit) {
                io.err << "qorvane: --for needs a number of seconds above 0 and at most "
                       << kMaxSeconds << '\n'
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

    const auto ini = readSettingsFile(io);
    if (!ini)
        return 1;
    DirectorySearch search(io.programDir, DirectoryHosts::fromIni(*ini));
    StreamMessages messages(io.err);
    if (!search.loadTasksIfEmpty(messages))
        return 1;
    std::optional<std::size_t> row;
    for (std::size_t r = 0; r < search.tasks().size() && !row; ++r) {
        if (search.tasks().cell(r, DirectoryTask::Name) == taskName)
            row = r;
    }
    if (!row) {
        io.err << "qorvane: no directory task named " << taskName << '\n';
        return 1;
    }
    if (*row >= DirectoryTaskList::kMaxTasks) {
        io.err << "qorvane: task " << taskName << " lies beyond the ten slots\n";
        return 1;
    }

    bool interrupted = false;
    {
        InterruptGuard interrupts;
        runDirectoryTask(search, *row, limit, InterruptGuard::flag());
        interrupted = InterruptGuard::requested();
    }
    // No network, or no proxy, is not "no records": say what could not be reached, and write
    // no empty workbook as if the directory had nothing.
    if (const auto unreached = search.slot(static_cast<int>(*row) + 1).reachedNothing();
        unreached && !interrupted) {
        const std::optional<UrlParts> parts = splitUrl(unreached->url);
        io.err << "qorvane: could not reach " << (parts ? parts->host : unreached->url);
        if (!unreached->proxy.empty())
            io.err << " through the proxy " << unreached->proxy;
        io.err << "; nothing was fetched, " << out << " not written\n";
        return 1;
    }
    const DirectoryRecords& records = search.slot(static_cast<int>(*row) + 1).records();
    const std::size_t count = records.size();
    const WorkbookFormat format =
        out.ends_with(".xlsx") ? WorkbookFormat::Xlsx : WorkbookFormat::Xls;
    NullProgress progress;
    // Ctrl-C ended the crawl above; here it abandons the workbook, whose temporary file goes.
    InterruptGuard interrupts;
    WorkbookRows rows = recordRows(records, count);
    rows.stopRequested = [] { return InterruptGuard::requested(); };
    const bool written = writeWorkbook(out, format, rows, progress);
    if (InterruptGuard::requested()) {
        io.err << "qorvane: interrupted; " << (written ? "" : "not ") << "written: " << out << '\n';
        return InterruptGuard::kExitCode;
    }
    if (!written) {
        io.err << "qorvane: cannot write " << out << '\n';
        return 1;
    }
    io.out << "wrote " << count << " records to " << out << '\n';
    return 0;
}

} // namespace qorvane
