/*
 * Exercises runListAction, which carries out one list button of the page, against fake prompts, a
 * fake progress bar and a temporary folder used as the program folder. The fixture builds a new
 * ListRequest from its own NumberList, NumberRules and fakes on each click. A test sets up the
 * list and any queued file choices, clicks, then checks the list's texts, the ListOutcome's label
 * and the messages, clipboard and file filters the fakes recorded. Queued path sets are used one
 * dialog at a time. A dialog opened with nothing queued behaves as cancelled.
 */
#include "processing/ListOperations.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "support/FakePrompts.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using Texts = std::vector<std::string>;
using test::FakeProgress;
using test::FakePrompts;
using test::TempDir;

/// One list of the page with its prompts, clicked through runListAction.
struct ListOperationsTest : testing::Test {
    FakePrompts fakes;
    FakeProgress progress;
    TempDir dir;
    // Passed both inside the request and as the list to change, so runListAction reads and edits
    // this one object. Tests assign it before a click.
    NumberList list;
    NumberRules rules;

    // The request is rebuilt on every call, so changes to rules or list between clicks take
    // effect. An empty optional means the action stopped early, as on an empty list or a cancelled
    // extract dialog.
    std::optional<ListOutcome> click(ListAction action, ListSide side = ListSide::Original,
                                     ExtractionSource source = ExtractionSource::TextFile)
    {
        ListRequest request{action, side, list, fakes.prompts(), rules, dir.path(), source};
        return runListAction(request, list, progress);
    }
    // Each call queues the full answer of one file dialog. Several paths here stand for a
    // multi-file choice.
    void chooseFiles(Texts paths) { fakes.files.nextPaths.push_back(std::move(paths)); }
};

// countWordingB and countWordingC begin with a space that countWordingA lacks. The table pairs
// each action with its empty-list message per side, where nullptr means the action shows none.
// Sort, Shuffle and Copy share one wording, and Filter and RemoveDuplicates share a wording one
// character shorter.
TEST(ListWordingTest, LabelsAndEmptyListMessages)
{
    EXPECT_EQ(countWordingA(0), "当前原始号码框内有0个手机号码");
    EXPECT_EQ(countWordingB(12), " 当前原始号码框内有12个手机号码");
    EXPECT_EQ(countWordingC(3), " 当前目标号码框内有3个手机号码");

    struct Case {
        ListAction action;
        const char* original;
        const char* target;
    };
    const Case cases[] = {
        {ListAction::Sort, "没有原始手机号！", "没有目标手机号！"},
        {ListAction::Shuffle, "没有原始手机号！", "没有目标手机号！"},
        {ListAction::Copy, "没有原始手机号！", "没有目标手机号！"},
        {ListAction::Filter, "没原始手机号！", "没目标手机号！"},
        {ListAction::RemoveDuplicates, "没原始手机号！", "没目标手机号！"},
        {ListAction::Import, nullptr, nullptr},
        {ListAction::Extract, nullptr, nullptr},
        {ListAction::RemoveNonMobile, nullptr, nullptr},
        {ListAction::Clear, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const char* original = emptyListMessage(c.action, ListSide::Original);
        const char* target = emptyListMessage(c.action, ListSide::Target);
        // Null maps to "-" on both sides, so a missing message compares as text instead of
        // building a std::string from a null pointer.
        EXPECT_EQ(original ? std::string(original) : "-", c.original ? c.original : "-");
        EXPECT_EQ(target ? std::string(target) : "-", c.target ? c.target : "-");
    }
}

// On an empty list, Sort and RemoveDuplicates each show their message and return nothing.
// RemoveNonMobile also returns nothing but shows no message, which is why each side expects
// exactly two texts.
TEST_F(ListOperationsTest, EmptyListShowsItsMessageAndStops)
{
    for (ListSide side : {ListSide::Original, ListSide::Target}) {
        // Cleared per side because the expected texts are checked against this side alone.
        fakes.messages.shown.clear();
        EXPECT_FALSE(click(ListAction::Sort, side));
        EXPECT_FALSE(click(ListAction::RemoveDuplicates, side));
        EXPECT_FALSE(click(ListAction::RemoveNonMobile, side));
        const Texts expected = side == ListSide::Original
                                   ? Texts{"没有原始手机号！", "没原始手机号！"}
                                   : Texts{"没有目标手机号！", "没目标手机号！"};
        EXPECT_EQ(fakes.messages.texts(), expected);
        EXPECT_EQ(fakes.messages.shown.front().icon, MessageIcon::Information);
        EXPECT_EQ(fakes.messages.shown.front().title, "");
    }
    EXPECT_TRUE(fakes.files.filtersAsked.empty());
}

// Both files come from one dialog, so the filter is asked once, and its pattern keeps a trailing
// space. Import keys each line on its last 11 bytes, so "tel 13800000003" gives 13800000003, while
// "abc" is shorter and stays whole. The progress bar is back at 0 when the import ends.
TEST_F(ListOperationsTest, ImportTakesTheLastElevenBytesOfEveryLine)
{
    // LF, CR LF and CR line ends; a short line; a number after other text; a last line with
    // and without its line break.
    chooseFiles(
        {dir.write("a.txt", "13800000001\r\n13800000002\nabc\r\ntel 13800000003\r\n").string(),
         dir.write("b.txt", "13900000001\r13900000002").string()});
    auto outcome = click(ListAction::Import);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(list.texts(), (Texts{"13800000001", "13800000002", "abc", "13800000003",
                                   "13900000001", "13900000002"}));
    EXPECT_EQ(outcome->label, countWordingA(6));
    ASSERT_EQ(fakes.files.filtersAsked.size(), 1u);
    EXPECT_EQ(fakes.files.filtersAsked[0][0].description, "文本文件（*.txt）");
    EXPECT_EQ(fakes.files.filtersAsked[0][0].patterns, "*.txt ");
    EXPECT_EQ(progress.positions.back(), 0);
}

// In sorted mode, imported items go to their ordered places instead of being appended. The GB18030
// line "号码：13700000000" gives 13700000000 as its last 11 bytes, and the UTF-16 file with its
// byte-order mark is decoded first.
TEST_F(ListOperationsTest, ImportDecodesWindowsFilesAndMergesIntoASortedList)
{
    list = NumberList{"13500000000", "18900000000"};
    list.setSortedMode(true);
    chooseFiles(
        {dir.write("utf16.txt", fromUtf8("18000000000\r\n13600000000\r\n", TextEncoding::Utf16Le))
             .string(),
         dir.write("gbk.txt", utf8ToGb18030("号码：13700000000\r\n")).string()});
    click(ListAction::Import);
    EXPECT_EQ(list.texts(),
              (Texts{"13500000000", "13600000000", "13700000000", "18000000000", "18900000000"}));
}

// With no path queued, the import still returns an outcome carrying the refreshed label. A missing
// file shows one read-failed message naming its path, and the readable file chosen with it is
// still imported.
TEST_F(ListOperationsTest, ImportCancelledOrUnreadableKeepsTheListAndRefreshesTheLabel)
{
    list = NumberList{"1"};
    auto cancelled = click(ListAction::Import);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->label, countWordingA(1));

    chooseFiles({dir.file("missing.txt").string(), dir.write("ok.txt", "2\n").string()});
    auto outcome = click(ListAction::Import);
    EXPECT_EQ(list.texts(), (Texts{"1", "2"}));
    EXPECT_EQ(fakes.messages.texts(), Texts{readFailedMessage(dir.file("missing.txt").string())});
    EXPECT_EQ(outcome->label, countWordingA(2));
}

// Eleven-digit numbers set inside other text are appended after the existing "x", while the short
// 1234 is skipped. The label counts every item, x included, so it says 4.
TEST_F(ListOperationsTest, ExtractFindsEveryNumberFromClipboardOrFile)
{
    list = NumberList{"x"};
    fakes.clipboard.contents = "a13800000001b,15900000002；电话18600000003 and 1234";
    auto outcome = click(ListAction::Extract, ListSide::Original, ExtractionSource::Clipboard);
    EXPECT_EQ(list.texts(), (Texts{"x", "13800000001", "15900000002", "18600000003"}));
    EXPECT_EQ(outcome->label, countWordingA(4));

    chooseFiles({dir.write("t.txt", utf8ToGb18030("手机13812345678，15812345678")).string()});
    click(ListAction::Extract);
    EXPECT_EQ(list.size(), 6u);
    // The extract dialog's filter text differs from import's in its brackets, so each action keeps
    // its own wording.
    EXPECT_EQ(fakes.files.filtersAsked.back()[0].description, "文本文件(*.txt)");

    EXPECT_FALSE(click(ListAction::Extract)); // the dialog cancelled
    EXPECT_EQ(list.size(), 6u);
}

// Sort compares bytes, so "130" comes before "2". It turns sorted mode on, so a later add lands at
// index 2. Shuffle turns it off, so add then appends at the end. A sort on the target side returns
// no label.
TEST_F(ListOperationsTest, SortTurnsSortedModeOnAndShuffleOff)
{
    list = NumberList{"2", "130", "13", "2"};
    auto outcome = click(ListAction::Sort, ListSide::Target);
    EXPECT_EQ(list.texts(), (Texts{"13", "130", "2", "2"}));
    EXPECT_FALSE(outcome->label);
    EXPECT_TRUE(list.isSortedMode());
    list.add("14");
    EXPECT_EQ(list.text(2), "14");

    click(ListAction::Shuffle, ListSide::Target);
    EXPECT_FALSE(list.isSortedMode());
    Texts texts = list.texts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (Texts{"13", "130", "14", "2", "2"}));
    list.add("0");
    EXPECT_EQ(list.text(5), "0");
}

// Each line of the filter file removes at most one copy of its key. Two lines key to 13800000001,
// so two of the three copies go. "99" matches nothing. The original side leaves no list file in
// the program folder.
TEST_F(ListOperationsTest, FilterRemovesOneCopyPerLine)
{
    list = NumberList{"13800000001", "13800000001", "13800000001", "13800000002", "13800000003"};
    // Listed twice: two of the three copies go. The key is a line's last 11 bytes.
    chooseFiles(
        {dir.write("f.txt", "13800000001\r\nno. 13800000001\r\n13800000003\r\n99").string()});
    auto outcome = click(ListAction::Filter);
    EXPECT_EQ(list.texts(), (Texts{"13800000001", "13800000002"}));
    EXPECT_EQ(outcome->label, countWordingB(2));
    EXPECT_FALSE(std::filesystem::exists(dir.file(kFilterListFileName)));
}

// On the target side, the list is first saved as kFilterListFileName in the program folder, with
// CR LF after every item, non-numbers included. This save comes before the dialog, which is why it
// also happens on a cancel.
TEST_F(ListOperationsTest, TargetFilterFirstWritesTheListFile)
{
    list = NumberList{"13800000001", "号码", "13800000002"};
    chooseFiles({dir.write("f.txt", "13800000002\n").string()});
    auto outcome = click(ListAction::Filter, ListSide::Target);
    EXPECT_EQ(dir.read(kFilterListFileName), "13800000001\r\n号码\r\n13800000002\r\n");
    EXPECT_EQ(list.texts(), (Texts{"13800000001", "号码"}));
    EXPECT_EQ(outcome->label, countWordingC(2));

    // Cancelled: the file is written all the same and the list stays.
    list.add("13800000009");
    click(ListAction::Filter, ListSide::Target);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(dir.read(kFilterListFileName), "13800000001\r\n号码\r\n13800000009\r\n");
}

// The path given as program folder is a regular file, so saving the list copy there fails with a
// write-failed message naming the full path. The filter still runs and removes 13800000001.
TEST_F(ListOperationsTest, FailedWritesAndReadsAreReported)
{
    // The program folder is a file: the list's copy cannot be written there.
    list = NumberList{"13800000001", "13800000002"};
    const auto blocked = dir.write("blocked", "");
    chooseFiles({dir.write("f.txt", "13800000001\n").string()});
    // No source is given, so the request takes its default extraction source.
    ListRequest request{
        ListAction::Filter, ListSide::Target, list, fakes.prompts(), rules, blocked};
    auto outcome = runListAction(request, list, progress);
    EXPECT_EQ(fakes.messages.texts(),
              Texts{writeFailedMessage((blocked / kFilterListFileName).string())});
    EXPECT_EQ(list.texts(), Texts{"13800000002"});

    // A filter file that cannot be read filters nothing.
    fakes.messages.shown.clear();
    chooseFiles({dir.file("gone.txt").string()});
    outcome = click(ListAction::Filter);
    EXPECT_EQ(fakes.messages.texts(), Texts{readFailedMessage(dir.file("gone.txt").string())});
    EXPECT_EQ(list.texts(), Texts{"13800000002"});
    // A filter whose file could not be read leaves no label.
    EXPECT_FALSE(outcome->label);
}

// Later copies are dropped and first copies keep their order, so A B A C B becomes A B C.
TEST_F(ListOperationsTest, RemoveDuplicatesKeepsFirstCopies)
{
    list = NumberList{"A", "B", "A", "C", "B"};
    auto outcome = click(ListAction::RemoveDuplicates, ListSide::Target);
    EXPECT_EQ(list.texts(), (Texts{"A", "B", "C"}));
    EXPECT_EQ(outcome->label, countWordingC(3));
}

// Copy puts a CR after every item, the last one included, and reports the list as unchanged. The
// flaky clipboard refuses the first setText. runListAction tries once more, and the second try
// succeeds, so no message is shown.
TEST_F(ListOperationsTest, CopyPutsCrAfterEveryItemAndRetriesOnce)
{
    list = NumberList{"13800000001", "x"};
    auto outcome = click(ListAction::Copy);
    EXPECT_EQ(fakes.clipboard.contents, "13800000001\rx\r");
    EXPECT_FALSE(outcome->listChanged);

    struct FlakyClipboard : test::FakeClipboard {
        int attempts = 0;
        bool setText(const std::string& text) override
        {
            ++attempts;
            // Refuses the first call, then hands later calls to the base fake.
            return attempts > 1 && test::FakeClipboard::setText(text);
        }
    } flaky;
    Prompts prompts{fakes.messages, fakes.files, flaky, fakes.browser};
    ListRequest request{ListAction::Copy, ListSide::Target, list, prompts, rules, dir.path()};
    runListAction(request, list, progress);
    EXPECT_EQ(flaky.attempts, 2);
    EXPECT_EQ(flaky.contents, "13800000001\rx\r");
    EXPECT_TRUE(fakes.messages.shown.empty());
}

// An item is kept only when it is exactly 11 bytes long and its first two bytes are one of the
// semicolon-separated prefixes. The other bytes are not checked, so "15x00000001" passes, while
// the 10- and 12-byte numbers and the 18 number are removed. With the prefix string empty, nothing
// passes.
TEST_F(ListOperationsTest, RemoveNonMobileUsesTheFirstTwoDigits)
{
    rules.firstTwoDigits = "13;15";
    list = NumberList{"13800000001", "1380000000",  "138000000012",
                      "18800000001", "15x00000001", "号码13800"};
    auto outcome = click(ListAction::RemoveNonMobile);
    EXPECT_EQ(list.texts(), (Texts{"13800000001", "15x00000001"}));
    EXPECT_EQ(outcome->label, countWordingB(2));

    rules.firstTwoDigits.clear();
    click(ListAction::RemoveNonMobile);
    EXPECT_TRUE(list.empty());
}

// Clear empties the list but leaves sorted mode as it was. The label follows the side, with
// wording C for the target and B for the original.
TEST_F(ListOperationsTest, ClearEmptiesAndKeepsSortedMode)
{
    list = NumberList{"2", "1"};
    list.setSortedMode(true);
    auto outcome = click(ListAction::Clear, ListSide::Target);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.isSortedMode());
    EXPECT_EQ(outcome->label, countWordingC(0));
    EXPECT_EQ(click(ListAction::Clear)->label, countWordingB(0));
}

} // namespace
} // namespace qorvane
