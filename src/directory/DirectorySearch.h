#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/ProgramDir.h"
#include "directory/DirectoryHosts.h"
#include "directory/DirectorySlot.h"
#include "directory/DirectoryTaskList.h"
#include "directory/DirectoryTiming.h"
#include "directory/WorkbookExport.h"

namespace qorvane {

class FileDialogs;
class MessageBox;
class Progress;

/// Which of 开始, 暂停 and 停止 a task's status enables.
struct DirectoryButtons {
    bool start = false;
    bool pause = false;
    bool stop = false;
    bool operator==(const DirectoryButtons&) const = default;
};

/// "搜索中" enables 暂停 and 停止; every other status 开始 only.
DirectoryButtons buttonsForStatus(const std::string& status);

/// The directory page without its window: the task list, the ten slots with their record
/// lists, and the handlers of its buttons. The window and the command line call it from one
/// thread; the slots' workers change the task rows and record lists meanwhile.
class DirectorySearch {
public:
    static constexpr int kSlots = 10;

    DirectorySearch(ProgramDir dir, DirectoryHosts hosts, DirectoryTiming timing = {});
    ~DirectorySearch(); // halts every slot and joins its threads

    DirectoryTaskList& tasks() { return m_tasks; }
    const DirectoryHosts& hosts() const { return m_hosts; }
    const ProgramDir& programDir() const { return m_dir; }
    const DirectoryTiming& timing() const { return m_timing; }
    /// Slot `number`, 1 to 10.
    DirectorySlot& slot(int number) { return *m_slots[static_cast<std::size_t>(number - 1)]; }

    /// Loads the stored tasks, each "停止", when the task list is empty. Returns false (after
    /// the database warning) when data.mdb cannot be opened or its table 企业名录 read.
    bool loadTasksIfEmpty(MessageBox& messages);
    /// "新建任务": false (after "最多只能建10个任务") when ten tasks are listed.
    bool mayAddTask(MessageBox& messages);
    void addTask(DirectoryTask task);
    /// "删除任务". Returns whether the row was removed.
    bool deleteTask(std::optional<std::size_t> row, MessageBox& messages);

    /// "开始": "搜索中", the restart question when 完成数量 is not "0", the record list
    /// emptied, the crawler and the first parser started, their fetches following the crawl
    /// settings of sys.ini. The owner starts the other three with slot(row + 1).launchParser(),
    /// one per parserSpacing. Returns whether it started: not while the task's records are
    /// being exported (a message says so), since a start empties them.
    bool start(std::optional<std::size_t> row, MessageBox& messages);
    /// "暂停": the slot's threads end, each parser reporting "暂停".
    bool pause(std::optional<std::size_t> row);
    /// "停止": the slot's threads end; the owner calls completeStop after stopGrace. Returns
    /// the ticket, or nullopt without a selected row.
    std::optional<std::uint64_t> stop(std::optional<std::size_t> row);
    /// "停止" 10 s after the click, unless the task was started again meanwhile.
    void completeStop(std::size_t row, std::uint64_t ticket);

    /// "清空数据": empties the record list of slot `number`; counters stay.
    void clearRecords(int number);

    enum class ExportOutcome { Nothing, NoData, Declined, Cancelled, Failed, Exported };
    struct ExportResult {
        ExportOutcome outcome = ExportOutcome::Nothing;
        bool stoppedTask = false; ///< the running task was stopped for the export
        std::size_t records = 0;
        std::string file;
    };
    /// "导出数据": writes the record list of slot `number` (the one shown) to the workbook the
    /// save dialog names, .xls unless an .xlsx name is chosen. `selectedRow` is the selected
    /// task, whose counters a successful export resets and which is stopped first when it runs
    /// (after the question). All three steps below, one after the other.
    ExportResult exportRecords(int number, std::optional<std::size_t> selectedRow,
                               MessageBox& messages, FileDialogs& files, Progress& progress,
                               const std::string& initialDir);

    /// What an export writes, once the questions are answered and the file is named.
    struct ExportJob {
        int number = 0;
        std::optional<std::size_t> selectedRow;
        std::string taskName; ///< of the selected row, whose counters a success resets
        std::filesystem::path file;
        WorkbookFormat format = WorkbookFormat::Xls;
        std::size_t records = 0;
        std::uint64_t generation = 0; ///< of the records: a clear since fails the export
    };
    /// The export's questions and file dialog, on the window's thread: a job to write, or none
    /// (`result` says why). From a job until exportEnded, the slot counts as exporting.
    std::optional<ExportJob> prepareExport(int number, std::optional<std::size_t> selectedRow,
                                           MessageBox& messages, FileDialogs& files,
                                           const std::string& initialDir, ExportResult& result);
    /// Writes the job's workbook: on any thread, while the slot's records stay (a running task
    /// was stopped by prepareExport, parsers still ending only add after them, and the task is
    /// not started meanwhile). Fails, writing nothing, when the records were emptied since
    /// prepareExport or a row is missing.
    bool writeExport(const ExportJob& job, Progress& progress, std::stop_token stop = {}) const;
    /// The end of an export on the window's thread: its message and, when written, the task's
    /// counters reset (if the row still holds that task).
    void finishExport(const ExportJob& job, bool written, MessageBox& messages,
                      ExportResult& result);
    /// The slot no longer counts as exporting: finishExport calls it first; call it alone for
    /// an export whose writing threw.
    void exportEnded(const ExportJob& job);
    /// Whether the records of slot `number` are being exported.
    bool exporting(int number) const
    {
        return number >= 1 && number <= kSlots && m_exporting[static_cast<std::size_t>(number - 1)];
    }

    /// Program exit: every slot's stop flag set and every thread asked to end.
    void haltAll();

private:
    ProgramDir m_dir;
    DirectoryHosts m_hosts;
    DirectoryTiming m_timing;
    DirectoryTaskList m_tasks;
    std::array<std::unique_ptr<DirectorySlot>, kSlots> m_slots;
    std::array<bool, kSlots> m_exporting{};
};

/// The first `count` records of a record list as workbook rows: 序号 and the nine fields. Its
/// stopRequested is true once a row is found missing or, given `generation`, once the records
/// have been emptied since that generation: the workbook is then abandoned.
WorkbookRows recordRows(const DirectoryRecords& records, std::size_t count,
                        std::optional<std::uint64_t> generation = std::nullopt);

} // namespace qorvane
