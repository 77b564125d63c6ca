/*
 * Runs one search task from the command line. It parses the task name and an optional --for limit,
 * loads the tasks from the data database and finds the task by name; the task must be in one of
 * the first ten rows. General tasks also load the engines, and at least one must be walkable. A
 * TaskSlot numbered after the row runs the task. The loop prints each new row as a number and
 * address, waking on the slot's change notices or every 100 ms. Finally it stops the slot, prints
 * the remaining rows and reports each engine on stderr.
 */
#include "websearch/SearchCommand.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>

#include "base/InterruptGuard.h"
#include "crawl/RunLimit.h"
#include "db/DataMdb.h"
#include "numbers/RulesSettings.h"
#include "websearch/SearchEngines.h"
#include "websearch/SearchTaskTable.h"
#include "websearch/TaskSlot.h"
#include "websearch/WebText.h"

namespace qorvane {
namespace {

constexpr const char* kUsage = "usage: qorvane search TASK [--for SECONDS]\n";
constexpr auto kPrintInterval = std::chrono::milliseconds(100);
constexpr int kSlots = 10;

struct Arguments {
    std::string task;
    std::optional<std::chrono::milliseconds> limit;
    bool badLimit = false;
};

// Returns nullopt for an unknown option, a second task name or a missing task. A trailing `--for`
// with no value also ends as nullopt, because it starts with "--". A value that parseRunLimit
// rejects returns at once with badLimit set, so a more specific message can be printed.
std::optional<Arguments> parse(std::span<const std::string> args)
{
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--for" && i + 1 < args.size()) {
            parsed.limit = parseRunLimit(args[++i]);
            if (!parsed.limit) {
                parsed.badLimit = true;
                return parsed;
            }
        } else if (parsed.task.empty() && !args[i].starts_with("--")) {
            parsed.task = args[i];
        } else {
            return std::nullopt;
        }
    }
    if (parsed.task.empty())
        return std::nullopt;
    return parsed;
}

/// Prints the rows that arrived since `printed`.
void printRows(const SearchResults& results, std::size_t& printed, std::ostream& out)
{
    // Only the rows from `printed` to the current size are printed. `printed` advances by the
    // number actually returned, so rows that arrive during the call are printed next time.
    auto rows = results.rows(printed, results.size());
    for (const SearchResult& row : rows)
        out << row.number << '\t' << row.url() << '\n';
    printed += rows.size();
    // Flushing only after new rows means each batch reaches a reader on a pipe without waiting for
    // the buffer to fill.
    if (!rows.empty())
        out.flush();
}

} // namespace

int runSearchCommand(std::span<const std::string> args, CommandIo& io)
{
    return runSearchCommand(args, io, CrawlTiming{});
}

int runSearchCommand(std::span<const std::string> args, CommandIo& io, const CrawlTiming& timing)
{
    std::optional<Arguments> parsed = parse(args);
    // badLimit is checked first, because parse returns a value, not nullopt, for a rejected limit.
    if (parsed && parsed->badLimit) {
        io.err << "qorvane: --for needs a number of seconds above 0 and at most " << kMaxRunSeconds
               << '\n'
               << kUsage;
        return 2;
    }
    if (!parsed) {
        io.err << kUsage;
        return 2;
    }
    const auto ini = readSettingsFile(io);
    if (!ini)
        return 1;
    std::optional<std::vector<SearchTask>> tasks;
    {
        // The Database exists only inside this block; the run below uses the loaded tasks, not the
        // database.
        Database db = openDataMdb(io.programDir);
        if (!db.isOpen()) {
            io.err << "qorvane: " << databaseFailureText(io.programDir) << '\n';
            return 1;
        }
        tasks = loadSearchTasks(db);
    }
    if (!tasks) {
        io.err << "qorvane: cannot read the search tasks of "
               << io.programDir.file(kDataMdbName).string() << '\n';
        return 1;
    }
    std::size_t row = 0;
    // A linear search by exact name; the first task with that name is used.
    while (row < tasks->size() && (*tasks)[row].name != parsed->task)
        ++row;
    if (row == tasks->size()) {
        io.err << "qorvane: no search task named '" << parsed->task << "'\n";
        return 1;
    }
    // `row` is 0-based, so the eleventh task (index 10) is refused. The slot number passed below
    // is row + 1.
    if (row >= kSlots) {
        io.err << "qorvane: task '" << parsed->task << "' is in row " << row + 1
               << "; only the first " << kSlots << " tasks have a slot\n";
        return 1;
    }
    const SearchTask& task = (*tasks)[row];
    // When the thread count reads as 0, the loop below also ends as soon as the slot reports its
    // producers done.
    const bool noWorkers = wholeNumber(task.threads) == 0;
    EngineList engines;
    // Only general tasks load engines; any other task starts with an empty EngineList.
    if (task.isGeneral()) {
        engines = loadEngines(io.programDir, *ini);
        for (const std::string& warning : engines.warnings)
            io.err << "qorvane: " << kEnginesFileName << ": " << warning << '\n';
        for (const EngineDefinition& engine : engines.engines) {
            if (engine.enabled && !engine.usable())
                io.err << "qorvane: " << kEnginesFileName << ": " << engine.name << ": "
                       << engine.problem << '\n';
        }
        if (engines.walked().empty()) {
            io.err << "qorvane: no search engine of "
                   << io.programDir.file(kEnginesFileName).string()
                   << " is enabled and usable; `qorvane engines` lists them\n";
            return 1;
        }
    }
    const CrawlSettings settings = CrawlSettings::fromIni(*ini);

    // The slot tells of status changes; the loop below also looks every 100 ms for new rows.
    std::mutex mutex;
    std::condition_variable changed;
    TaskSlot slot(static_cast<int>(row) + 1, timing);
    // The listener only wakes the wait below early. The mutex guards no shared data and exists
    // only for the condition variable.
    slot.setListener([&] { changed.notify_all(); });

    InterruptGuard interrupts;
    // Without --for the run has no end but its own (a century is as good as none).
    const std::chrono::milliseconds limit =
        parsed->limit.value_or(std::chrono::seconds(kMaxRunSeconds));
    // The steady clock keeps changes of the wall clock from moving the deadline.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    slot.start(task, engines,
               RecognitionRule::fromRules(RulesSettings::fromIni(*ini).toStartupRules()), settings);
    std::size_t printed = 0;
    for (;;) {
        printRows(slot.results(), printed, io.out);
        // Output that cannot be written ends the run: its numbers would go nowhere.
        if (!io.out || InterruptGuard::requested() || std::chrono::steady_clock::now() >= deadline)
            break;
        // Either a finished status or a drained slot ends the loop, whichever comes first.
        if (slot.status() == SlotStatus::Finished || slot.drained())
            break;
        int state = slot.runState();
        if (noWorkers && TaskSlot::producersDone(state))
            break;
        std::unique_lock lock(mutex);
        changed.wait_for(lock, kPrintInterval);
    }
    // The slot is stopped and its stop completed before a last printRows, which picks up rows
    // added since the loop's last pass.
    slot.stop();
    slot.completeStop();
    printRows(slot.results(), printed, io.out);
    const RunReport report = slot.report();
    for (const EngineLine& line : report.engines)
        io.err << "qorvane: " << engineLineText(line) << '\n';
    // A false result from finishOutput ends with 1 even after an interrupt.
    if (!finishOutput(io))
        return 1;
    // An interrupt's exit code takes precedence over the nothing-reached check.
    if (InterruptGuard::requested())
        return InterruptGuard::kExitCode;
    // Not one page could be fetched: the network or the proxy failed, not the search.
    if (report.nothingReached()) {
        io.err << "qorvane: " << report.unreachableText(settings.proxy) << '\n';
        return 1;
    }
    return 0;
}

} // namespace qorvane
