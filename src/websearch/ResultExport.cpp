/*
 * Exports the result list's numbers to a text file. exportSearchResults checks, in order, that the
 * list is not empty, that a task is selected and, for a running task, that the user agrees; on Yes
 * it stops the task. It then asks for a file name and appends ".txt" where needed. The row count
 * taken at that moment goes to writeResultNumbers, which writes in batches and removes those rows
 * only after the commit succeeds.
 */
#include "websearch/ResultExport.h"

#include "base/TextFile.h"
#include "websearch/SearchResults.h"

namespace qorvane {

std::string exportFileName(std::string chosen)
{
    // The test is case sensitive: "a.txt" stays as it is, while "a.TXT" becomes "a.TXT.txt".
    if (!chosen.ends_with(".txt"))
        chosen += ".txt";
    return chosen;
}

bool writeResultNumbers(SearchResults& results, std::size_t count,
                        const std::filesystem::path& path, Progress& progress)
{
    // Each batch builds at most 4096 lines before writing. With a count of 10000, the loop writes
    // rows 0–4096, 4096–8192 and 8192–10000 and moves the progress to 4096, 8192 and 10000.
    constexpr std::size_t kBatch = 4096;
    AtomicFileWriter writer(path);
    progress.setMaximum(static_cast<std::int64_t>(count));
    std::string lines;
    // The loop also stops once the writer is no longer open. A failed write breaks out as well,
    // and the result then rests on commit.
    for (std::size_t from = 0; from < count && writer.isOpen(); from += kBatch) {
        lines.clear();
        for (const SearchResult& row : results.rows(from, std::min(count, from + kBatch))) {
            lines += row.number;
            lines += "\r\n";
        }
        if (!writer.write(lines))
            break;
        progress.setPosition(static_cast<std::int64_t>(std::min(count, from + kBatch)));
    }
    if (!writer.commit())
        return false;
    // Only the first `count` rows are removed, so rows appended during the write survive the
    // export.
    results.removeFirst(count);
    return true;
}

ExportOutcome exportSearchResults(const ResultExportRequest& request, Prompts& prompts,
                                  Progress& progress)
{
    // Emptiness is checked before the task, so an empty list reports nothing to export even when
    // no task is selected.
    if (request.results.size() == 0) {
        prompts.messages.show("没有要导出的号码！！！", MessageIcon::Information);
        return ExportOutcome::NothingToExport;
    }
    if (!request.haveCurrentTask) {
        prompts.messages.show("请选择要导出数据的任务！！！", MessageIcon::Information);
        return ExportOutcome::NoTask;
    }
    if (request.taskRunning) {
        if (prompts.messages.show("任务正在运行中，确定要导出数据吗？！！", MessageIcon::Question,
                                  MessageButtons::YesNo, "询问：") != MessageAnswer::Yes)
            return ExportOutcome::Declined;
        if (request.stopTask)
            request.stopTask();
    }
    std::string chosen = prompts.files.saveFile({{"文本文件", "*.txt"}});
    if (chosen.empty())
        return ExportOutcome::Cancelled;
    std::string name = exportFileName(std::move(chosen));
    // Rows that workers add while the file is written stay for the next export.
    std::size_t count = request.results.size();
    bool written = writeResultNumbers(request.results, count, name, progress);
    // Progress goes back to 0 whether or not the file was written.
    progress.setPosition(0);
    if (!written) {
        prompts.messages.show("导出号码失败，文件【" + name + "】无法写入！", MessageIcon::Warning,
                              MessageButtons::Ok, "警告");
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Written;
}

} // namespace qorvane
