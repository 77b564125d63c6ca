#include "websearch/SearchCommand.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>

#include "base/InterruptGuard.h"
#include "db/DataMdb.h"
#include "numbers/RulesSettings.h"
#include "websearch/EngineHosts.h"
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
    std::optional<std::chrono::seconds> limit;
};

std::optional<Arguments> parse(std::span<const std::string> args)
{
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--for" && i + 1 < args.size()) {
            int seconds = wholeNumber(args[++i]);
            if (seconds <= 0)
                return std::nullopt;
            parsed.limit = std::chrono::seconds(seconds);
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
    auto rows = results.rows(printed, results.size());
    for (const SearchResult& row : rows)
        out << row.number << '\t' << row.url() << '\n';
    printed += rows.size();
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
    if (!parsed) {
        io.err << kUsage;
        return 2;
    }
    const auto ini = readSettingsFile(io);
    if (!ini)
        return 1;
    std::optional<std::vector<SearchTask>> tasks;
    {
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
    while (row < tasks->size() && (*tasks)[row].name != parsed->task)
        ++row;
    if (row == tasks->size()) {
        io.err << "qorvane: no search task named '" << parsed->task << "'\n";
        return 1;
    }
    if (row >= kSlots) {
        io.err << "qorvane: task '" << parsed->task << "' is in row " << row + 1
               << "; only the first " << kSlots << " tasks have a slot\n";
        return 1;
    }
    const SearchTask& task = (*tasks)[row];
    const bool noWorkers = wholeNumber(task.threads) == 0;

    // The slot tells of status changes; the loop below also looks every 100 ms for new rows.
    std::mutex mutex;
    std::condition_variable changed;
    TaskSlot slot(static_cast<int>(row) + 1, timing);
    slot.setListener([&] { changed.notify_all(); });

    InterruptGuard interrupts;
    // Without --for the run has no end but its own (a century is as good as none).
    const std::chrono::seconds limit = parsed->limit.value_or(std::chrono::hours(24 * 365 * 100));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    slot.start(task, EngineHosts::fromIni(*ini),
               RecognitionRule::fromRules(RulesSettings::fromIni(*ini).toStartupRules()),
               CrawlSettings::fromIni(*ini));
    std::size_t printed = 0;
    for (;;) {
        printRows(slot.results(), printed, io.out);
        // Output that cannot be written ends the run: its numbers would go nowhere.
        if (!io.out || InterruptGuard::requested() || std::chrono::steady_clock::now() >= deadline)
            break;
        if (slot.status() == SlotStatus::Finished || slot.drained())
            break;
        int state = slot.runState();
        if (noWorkers && TaskSlot::producersDone(state))
            break;
        std::unique_lock lock(mutex);
        changed.wait_for(lock, kPrintInterval);
    }
    slot.stop();
    slot.completeStop();
    printRows(slot.results(), printed, io.out);
    if (!finishOutput(io))
        return 1;
    return InterruptGuard::requested() ? InterruptGuard::kExitCode : 0;
}

} // namespace qorvane
