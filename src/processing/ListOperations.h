#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Prompts.h"
#include "numbers/NumberList.h"
#include "numbers/NumberRules.h"
#include "numbers/NumberScanner.h"

namespace qorvane {

/// The two lists of the page "处理重复号码".
enum class ListSide {
    Original, // 原始号码, 列表框1, label 标签6
    Target,   // 目标号码, 列表框2, label 标签7
};

/// The buttons that work on one list.
enum class ListAction {
    Import,           // 导入文件 (original list only)
    Extract,          // 提取号码 (original list only)
    Sort,             // 号码排序
    Shuffle,          // 号码乱序
    Filter,           // 过滤号码
    RemoveDuplicates, // 消除重号
    Copy,             // 复制号码
    RemoveNonMobile,  // 清除非手机号 (original list only)
    Clear,            // 清空号码
};

/// Where "提取号码" takes its text from: the extraction-source dialog's choice.
enum class ExtractionSource { TextFile, Clipboard };

/// "当前原始号码框内有" + N + "个手机号码"
std::string countWordingA(std::size_t count);
/// " 当前原始号码框内有" + N + "个手机号码"
std::string countWordingB(std::size_t count);
/// " 当前目标号码框内有" + N + "个手机号码"
std::string countWordingC(std::size_t count);
/// A list's own label after a change: wording B for the original list, C for the target list.
std::string listCountLabel(ListSide side, std::size_t count);

/// What an action says on an empty list, or nullptr when it runs on an empty list as well.
const char* emptyListMessage(ListAction action, ListSide side);

/// What the target list's filter writes first, into the program folder.
inline constexpr const char* kFilterListFileName = "列表框列表项目.txt";
/// The import button's multiple-selection dialog: "文本文件（*.txt）|*.txt ".
std::vector<FileFilter> importFileFilter();
/// The text-file dialog of the filter and the extraction: "文本文件(*.txt)|*.txt".
std::vector<FileFilter> textFileFilter();
/// "无法读取文件：" + path
std::string readFailedMessage(const std::string& path);
/// "无法写入文件：" + path
std::string writeFailedMessage(const std::string& path);

// The work of each button. Each touches only its arguments, so it may run on a worker thread.
// Progress follows the page's bar: maximum first, positions as it goes, 0 at the end.

/// Adds the last 11 bytes of every line of `text` (LF, CR LF or CR; a last line without a line
/// break counts too).
void importLines(NumberList& list, std::string_view text, Progress& progress);
/// Adds every number `rule` finds in `text`, in order. Returns how many.
std::size_t extractNumbers(NumberList& list, std::string_view text, const RecognitionRule& rule,
                           Progress& progress);
/// Turns sorted mode on: the list is in ascending text order and stays so.
void sortNumbers(NumberList& list, ListSide side, Progress& progress);
/// Turns sorted mode off and puts the items in a uniformly random order drawn from `seed`.
void shuffleNumbers(NumberList& list, std::uint64_t seed, Progress& progress);
/// For every line of `filterText` (its last 11 bytes) removes the first equal item: a number
/// listed twice removes two copies. Returns how many items went.
std::size_t filterNumbers(NumberList& list, std::string_view filterText, Progress& progress);
/// Keeps the first occurrence of every text. Returns how many items went.
std::size_t removeDuplicateNumbers(NumberList& list, Progress& progress);
/// Every item followed by a CR (no LF).
std::string clipboardText(const NumberList& list, Progress& progress);
/// Removes every item that fails the may-be-mobile test. Returns how many went.
std::size_t removeNonMobileNumbers(NumberList& list, const NumberRules& rules, Progress& progress);
/// Writes every item followed by CR LF, through a temporary file renamed into place.
bool writeNumberFile(const std::filesystem::path& path, const NumberList& list);

/// What a button leaves for the UI thread once its work is done.
struct ListOutcome {
    /// The new text of the list's count label; none leaves the label as it is.
    std::optional<std::string> label;
    /// Text to put on the clipboard (tried a second time if the first fails).
    std::optional<std::string> clipboard;
    /// Information messages to show, in order.
    std::vector<std::string> messages;
    /// False when the work only read the list.
    bool listChanged = true;
};

/// A button's work on its list, safe to run off the UI thread.
using ListJob = std::function<ListOutcome(NumberList& list, Progress& progress)>;

/// One click of a list button.
struct ListRequest {
    ListAction action;
    ListSide side;
    /// Only read, to tell an empty list.
    const NumberList& list;
    Prompts prompts;
    /// Copied into the work, which may outlive the click.
    NumberRules rules;
    /// Where the target list's filter writes its copy of the list.
    std::filesystem::path programDir;
    ExtractionSource source = ExtractionSource::TextFile;
};

/// On the UI thread: shows what the button shows before its work (an empty list's message, the
/// file dialogs), takes the clipboard's text, and returns the work; nullopt when there is none.
std::optional<ListJob> prepareListAction(const ListRequest& request);
/// On the UI thread: shows the outcome's messages and fills the clipboard.
void deliverListOutcome(const ListOutcome& outcome, Prompts prompts);
/// A whole click on this thread: prepare, work on `list`, deliver. Nullopt when nothing ran.
std::optional<ListOutcome> runListAction(const ListRequest& request, NumberList& list,
                                         Progress& progress);

} // namespace qorvane
