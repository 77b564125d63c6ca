/*
 * Implements the processing page's list buttons in two halves. prepareListAction runs on the UI
 * thread: it shows any empty-list message and file dialogs, then captures the clipboard text,
 * paths, rules or seed the work needs. It returns a ListJob that touches only the list and
 * progress bar it is handed. The job's ListOutcome carries the new count label, clipboard text and
 * messages back, and deliverListOutcome shows them on the UI thread. runListAction chains the
 * three steps on one thread. Each per-button helper sets a bar maximum, then one or more
 * positions, then 0.
 */
#include "processing/ListOperations.h"

#include <chrono>
#include <random>

#include "base/Encoding.h"
#include "base/TextFile.h"
#include "numbers/LineBuffer.h"
#include "numbers/ListCountText.h"
#include "numbers/NumberScanner.h"

namespace qorvane {
namespace {

/// The bar counts in hundreds of items.
std::int64_t hundreds(std::size_t count)
{
    // Integer division drops the remainder: 99 items give 0 and 250 give 2, so a list under a
    // hundred items leaves the bar with a maximum of 0.
    return static_cast<std::int64_t>(count / 100);
}

/// The text of a chosen file, decoded; nullopt (with its message) when it cannot be read.
std::optional<std::string> readChosenFile(const std::string& path, ListOutcome& outcome)
{
    // A read failure goes into the outcome's messages instead of being returned, so callers only
    // skip that file; on success the decoded text is returned.
    auto bytes = readFileBytes(path);
    if (!bytes) {
        outcome.messages.push_back(readFailedMessage(path));
        return std::nullopt;
    }
    return decodeText(*bytes);
}

// Two random_device draws, the first shifted into the upper 32 bits, are XORed with the steady
// clock's tick count, so seeds still differ between clicks where random_device repeats its values.
std::uint64_t freshSeed()
{
    std::random_device device;
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ now;
}

} // namespace

std::string countWordingA(std::size_t count)
{
    return listCountText(CountedList::Original, count);
}

// Wordings B and C serve as a list's own label after a change; wording A, without the leading
// blank, is used after import and extraction.
std::string countWordingB(std::size_t count)
{
    return listCountText(CountedList::Original, count, CountIndent::Blank);
}

std::string countWordingC(std::size_t count)
{
    return listCountText(CountedList::Target, count, CountIndent::Blank);
}

std::string listCountLabel(ListSide side, std::size_t count)
{
    return side == ListSide::Original ? countWordingB(count) : countWordingC(count);
}

// Sort, Shuffle, Copy, Filter and RemoveDuplicates refuse an empty list, with two different
// wordings; Import, Extract, Clear and RemoveNonMobile get nullptr here, and RemoveNonMobile is
// refused later in prepareListAction.
const char* emptyListMessage(ListAction action, ListSide side)
{
    const bool original = side == ListSide::Original;
    switch (action) {
    case ListAction::Sort:
    case ListAction::Shuffle:
    case ListAction::Copy:
        return original ? "没有原始手机号！" : "没有目标手机号！";
    case ListAction::Filter:
    case ListAction::RemoveDuplicates:
        return original ? "没原始手机号！" : "没目标手机号！";
    default:
        return nullptr;
    }
}

std::vector<FileFilter> importFileFilter()
{
    return {{"文本文件（*.txt）", "*.txt "}};
}

std::vector<FileFilter> textFileFilter()
{
    return {{"文本文件(*.txt)", "*.txt"}};
}

std::string readFailedMessage(const std::string& path)
{
    return "无法读取文件：" + path;
}

std::string writeFailedMessage(const std::string& path)
{
    return "无法写入文件：" + path;
}

void importLines(NumberList& list, std::string_view text, Progress& progress)
{
    // The lines are parsed into a separate list first so the bar's maximum is known before the
    // bulk add, e.g. 1234 lines give maximum 12 and position 12, then 0.
    NumberList lines;
    lines.appendLines(text, true, 11);
    progress.setMaximum(hundreds(lines.size()));
    progress.setPosition(hundreds(lines.size()));
    list.addAll(std::move(lines));
    progress.setPosition(0);
}

std::size_t extractNumbers(NumberList& list, std::string_view text, const RecognitionRule& rule,
                           Progress& progress)
{
    // The numbers are collected before the list is touched so the count is known in advance;
    // unlike the other buttons, this bar counts single numbers, not hundreds.
    NumberList found;
    NumberScanner(rule).forEach(text, [&](std::string_view number) { found.add(number); });
    const std::size_t count = found.size();
    progress.setMaximum(static_cast<std::int64_t>(count));
    list.addAll(std::move(found));
    progress.setPosition(static_cast<std::int64_t>(count));
    progress.setPosition(0);
    return count;
}

void sortNumbers(NumberList& list, ListSide side, Progress& progress)
{
    // The original list's bar counts single items, the target list's hundreds.
    const std::size_t n = list.size();
    const bool single = side == ListSide::Original;
    // With 250 items the original list's bar goes to 250 and then 500 of 500, while the target
    // list's goes to 2 and then 5 of 5, since hundreds(500) is 5.
    progress.setMaximum(single ? static_cast<std::int64_t>(2 * n) : hundreds(2 * n));
    progress.setPosition(single ? static_cast<std::int64_t>(n) : hundreds(n));
    list.setSortedMode(true);
    progress.setPosition(single ? static_cast<std::int64_t>(2 * n) : hundreds(2 * n));
    progress.setPosition(0);
}

void shuffleNumbers(NumberList& list, std::uint64_t seed, Progress& progress)
{
    const std::size_t n = list.size();
    progress.setMaximum(hundreds(2 * n));
    progress.setPosition(hundreds(n));
    list.shuffle(seed);
    progress.setPosition(hundreds(2 * n));
    progress.setPosition(0);
}

std::size_t filterNumbers(NumberList& list, std::string_view filterText, Progress& progress)
{
    NumberList keys;
    keys.appendLines(filterText, true, 11);
    // The maximum is the number of filter lines in hundreds, not the size of the list being
    // filtered.
    progress.setMaximum(hundreds(keys.size()));
    const std::size_t removed = list.removeOneCopyEach(keys);
    progress.setPosition(hundreds(keys.size()));
    progress.setPosition(0);
    return removed;
}

std::size_t removeDuplicateNumbers(NumberList& list, Progress& progress)
{
    const std::size_t n = list.size();
    progress.setMaximum(hundreds(2 * n));
    progress.setPosition(hundreds(n));
    const std::size_t removed = list.removeDuplicates();
    progress.setPosition(hundreds(2 * n));
    progress.setPosition(0);
    return removed;
}

std::string clipboardText(const NumberList& list, Progress& progress)
{
    std::string text;
    std::size_t bytes = 0;
    // Each item needs its text plus one CR, so this sum is the exact final length and the appends
    // below never regrow the string.
    for (std::size_t i = 0; i < list.size(); ++i)
        bytes += list.textSize(i) + 1;
    text.reserve(bytes);
    list.forEachText([&](std::string_view t) {
        text.append(t);
        text.push_back('\r');
    });
    // No maximum is set here, so this position is measured against whatever maximum the bar
    // already holds.
    progress.setPosition(hundreds(list.size()));
    progress.setPosition(0);
    return text;
}

std::size_t removeNonMobileNumbers(NumberList& list, const NumberRules& rules, Progress& progress)
{
    const std::size_t n = list.size();
    progress.setMaximum(hundreds(n));
    // The rules' test is negated: removeIf drops exactly the items that mayBeMobile rejects.
    const std::size_t removed =
        list.removeIf([&](std::string_view text) { return !rules.mayBeMobile(text); });
    progress.setPosition(hundreds(n));
    progress.setPosition(0);
    return removed;
}

bool writeNumberFile(const std::filesystem::path& path, const NumberList& list)
{
    AtomicFileWriter writer(path);
    // An unopened writer fails at once and writes nothing.
    if (!writer.isOpen())
        return false;
    LineBuffer lines([&](std::string_view bytes) { return writer.write(bytes); }, "\r\n");
    list.forEachText([&](std::string_view t) { lines.add(t); });
    // Because of the &&, commit runs only after a successful flush, so a failed flush never
    // renames the file into place.
    return lines.flush() && writer.commit();
}

std::optional<ListJob> prepareListAction(const ListRequest& request)
{
    const ListSide side = request.side;
    // The check reads request.list and runs before any dialog, so an empty list never opens a file
    // dialog for the actions that have a message.
    if (const char* message = emptyListMessage(request.action, side);
        message && request.list.empty()) {
        request.prompts.messages.show(message, MessageIcon::Information);
        return std::nullopt;
    }

    switch (request.action) {
    case ListAction::Import: {
        // An empty selection still yields a job, which only refreshes the label with the current
        // count.
        std::vector<std::string> paths = request.prompts.files.openFiles(importFileFilter());
        return ListJob([paths](NumberList& list, Progress& progress) {
            ListOutcome outcome;
            for (const auto& path : paths) {
                // A file that cannot be read adds its message, and the remaining files are still
                // imported.
                if (auto text = readChosenFile(path, outcome))
                    importLines(list, *text, progress);
            }
            outcome.label = countWordingA(list.size());
            return outcome;
        });
    }
    case ListAction::Extract: {
        const RecognitionRule rule = RecognitionRule::fromRules(request.rules);
        if (request.source == ExtractionSource::Clipboard) {
            // The clipboard is read here on the UI thread, and its text is moved into the job,
            // which may run elsewhere.
            std::string text = request.prompts.clipboard.text();
            return ListJob([text = std::move(text), rule](NumberList& list, Progress& progress) {
                ListOutcome outcome;
                extractNumbers(list, text, rule, progress);
                outcome.label = countWordingA(list.size());
                return outcome;
            });
        }
        std::string path = request.prompts.files.openFile(textFileFilter());
        // A cancelled dialog returns an empty path, and then no job runs.
        if (path.empty())
            return std::nullopt;
        return ListJob([path, rule](NumberList& list, Progress& progress) {
            ListOutcome outcome;
            auto text = readChosenFile(path, outcome);
            if (!text) {
                // The list is untouched on a read failure, so listChanged is cleared and the label
                // stays as it is.
                outcome.listChanged = false;
                return outcome;
            }
            extractNumbers(list, *text, rule, progress);
            outcome.label = countWordingA(list.size());
            return outcome;
        });
    }
    case ListAction::Sort:
        return ListJob([side](NumberList& list, Progress& progress) {
            sortNumbers(list, side, progress);
            return ListOutcome{};
        });
    case ListAction::Shuffle:
        // The seed is drawn when the job is built, on the UI thread, not when the job runs.
        return ListJob([seed = freshSeed()](NumberList& list, Progress& progress) {
            shuffleNumbers(list, seed, progress);
            return ListOutcome{};
        });
    case ListAction::Filter: {
        // The target list leaves a copy of itself beside the program's data files first.
        std::optional<std::filesystem::path> copyPath;
        if (side == ListSide::Target)
            copyPath = request.programDir / kFilterListFileName;
        std::string path = request.prompts.files.openFile(textFileFilter());
        // For the target list the job runs even when the dialog is cancelled, so the copy is still
        // written.
        if (path.empty() && !copyPath)
            return std::nullopt;
        return ListJob([copyPath, path, side](NumberList& list, Progress& progress) {
            ListOutcome outcome;
            // listChanged stays false until filterNumbers has run, so a cancelled dialog or an
            // unreadable filter file reports an unchanged list; a failed copy only adds its
            // message and does not stop the filter.
            outcome.listChanged = false;
            if (copyPath && !writeNumberFile(*copyPath, list))
                outcome.messages.push_back(writeFailedMessage(copyPath->string()));
            if (path.empty())
                return outcome;
            auto text = readChosenFile(path, outcome);
            if (!text)
                return outcome;
            filterNumbers(list, *text, progress);
            outcome.listChanged = true;
            outcome.label = listCountLabel(side, list.size());
            return outcome;
        });
    }
    case ListAction::RemoveDuplicates:
        return ListJob([side](NumberList& list, Progress& progress) {
            removeDuplicateNumbers(list, progress);
            ListOutcome outcome;
            outcome.label = listCountLabel(side, list.size());
            return outcome;
        });
    case ListAction::Copy:
        return ListJob([](NumberList& list, Progress& progress) {
            ListOutcome outcome;
            outcome.clipboard = clipboardText(list, progress);
            // Copy only reads the list; the text reaches the clipboard later, through
            // deliverListOutcome.
            outcome.listChanged = false;
            return outcome;
        });
    case ListAction::RemoveNonMobile:
        // RemoveNonMobile has no empty-list message, so an empty list is dropped here silently.
        if (request.list.empty())
            return std::nullopt;
        // The rules are copied into the capture because the job may outlive the request.
        return ListJob([rules = request.rules](NumberList& list, Progress& progress) {
            removeNonMobileNumbers(list, rules, progress);
            ListOutcome outcome;
            outcome.label = countWordingB(list.size());
            return outcome;
        });
    case ListAction::Clear:
        // Clear ignores the progress bar and sets the label straight to a count of 0.
        return ListJob([side](NumberList& list, Progress&) {
            list.clear();
            ListOutcome outcome;
            outcome.label = listCountLabel(side, 0);
            return outcome;
        });
    }
    // Reached only for a value outside the enumerators, because every case above returns.
    return std::nullopt;
}

void deliverListOutcome(const ListOutcome& outcome, Prompts prompts)
{
    for (const auto& message : outcome.messages)
        prompts.messages.show(message, MessageIcon::Information);
    // Messages are shown first, in order; a failed setText is retried once, and the result of the
    // retry is not checked.
    if (outcome.clipboard && !prompts.clipboard.setText(*outcome.clipboard))
        prompts.clipboard.setText(*outcome.clipboard);
}

std::optional<ListOutcome> runListAction(const ListRequest& request, NumberList& list,
                                         Progress& progress)
{
    auto job = prepareListAction(request);
    if (!job)
        return std::nullopt;
    // The job works on `list`, while the emptiness check in prepareListAction read request.list.
    ListOutcome outcome = (*job)(list, progress);
    deliverListOutcome(outcome, request.prompts);
    return outcome;
}

} // namespace qorvane
