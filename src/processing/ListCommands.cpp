#include "processing/ListCommands.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <random>

#include "base/NullProgress.h"
#include "numbers/LineBuffer.h"
#include "numbers/ListTextIo.h"
#include "numbers/RulesSettings.h"
#include "processing/ListOperations.h"

namespace qorvane {
namespace {

using BlankLines = NumberList::BlankLines;

int usage(CommandIo& io, const char* text)
{
    io.err << "qorvane: usage: qorvane " << text << '\n';
    return 2;
}

/// Prints `blanks` empty lines, then the list; with a seed, the empty lines go to uniformly
/// random places among the items instead.
int print(const NumberList& list, CommandIo& io, std::size_t blanks = 0,
          std::optional<std::uint64_t> seed = std::nullopt)
{
    LineBuffer lines([&](std::string_view bytes) {
        io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(io.out);
    });
    std::mt19937_64 random(seed.value_or(0));
    std::size_t itemsLeft = list.size();
    // Before each item, an empty line with the chance a uniform merge of the two gives it.
    auto blankNext = [&] {
        if (blanks == 0)
            return false;
        if (!seed)
            return true;
        return std::uniform_int_distribution<std::size_t>(0, blanks + itemsLeft - 1)(random) <
               blanks;
    };
    list.forEachText([&](std::string_view text) {
        for (; blankNext(); --blanks)
            lines.add({});
        lines.add(text);
        --itemsLeft;
    });
    for (; blanks > 0; --blanks)
        lines.add({});
    lines.flush();
    io.out.flush();
    if (!lines.ok() || !io.out) {
        io.err << "qorvane: cannot write the output\n";
        return 1;
    }
    return 0;
}

std::string fileArgument(std::span<const std::string> args)
{
    return args.empty() ? std::string() : args[0];
}

} // namespace

int runDedupeCommand(std::span<const std::string> args, CommandIo& io)
{
    if (args.size() > 1)
        return usage(io, "dedupe [FILE]");
    // Empty lines after the first would go anyway: they are counted, never stored.
    std::size_t blanks = 0;
    NumberList list;
    if (!readCommandItems(fileArgument(args), io, list,
                          {.blanks = BlankLines::AddFirst, .blankCount = &blanks}))
        return 1;
    NullProgress progress;
    removeDuplicateNumbers(list, progress);
    return print(list, io);
}

int runSortCommand(std::span<const std::string> args, CommandIo& io)
{
    if (args.size() > 1)
        return usage(io, "sort [FILE]");
    // Empty lines sort before every item: a count of them is all the sort needs.
    std::size_t blanks = 0;
    NumberList list;
    if (!readCommandItems(fileArgument(args), io, list,
                          {.blanks = BlankLines::Count, .blankCount = &blanks}))
        return 1;
    NullProgress progress;
    sortNumbers(list, ListSide::Target, progress);
    return print(list, io, blanks);
}

int runShuffleCommand(std::span<const std::string> args, CommandIo& io)
{
    if (args.size() > 1)
        return usage(io, "shuffle [FILE]");
    std::size_t blanks = 0;
    NumberList list;
    if (!readCommandItems(fileArgument(args), io, list,
                          {.blanks = BlankLines::Count, .blankCount = &blanks}))
        return 1;
    std::random_device device;
    const auto seed =
        (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    NullProgress progress;
    shuffleNumbers(list, seed, progress);
    // The empty lines, counted instead of stored, are mixed in as the items are printed.
    return print(list, io, blanks, seed ^ 0x9E3779B97F4A7C15ULL);
}

int runCleanCommand(std::span<const std::string> args, CommandIo& io)
{
    if (args.size() > 1)
        return usage(io, "clean [FILE]");
    bool missing = false;
    const auto ini = readSettingsFile(io, &missing);
    if (!ini)
        return 1;
    const NumberRules rules = RulesSettings::fromIni(*ini).toStartupRules();
    // An empty, damaged or unread sys.ini drops every item just as a missing one does.
    if (ini->tooLarge())
        io.err << "qorvane: " << tooLargeIniText(io.programDir.file("sys.ini"))
               << ": no item passes\n";
    else if (missing || rules.passesNothing())
        io.err << "qorvane: "
               << (missing ? "no sys.ini" : "no two-digit prefixes (手机号前两位) in sys.ini")
               << " in " << io.programDir.path().string() << ": no item passes\n";
    // A test of each line alone: lines go out as they are read.
    return printKeptItems(fileArgument(args), io,
                          [&](std::string_view text) { return rules.mayBeMobile(text); });
}

int runFilterCommand(std::span<const std::string> args, CommandIo& io)
{
    if (args.empty() || args.size() > 2)
        return usage(io, "filter AGAINST [FILE]");
    if (args[0] == "-" && (args.size() == 1 || args[1] == "-")) {
        io.err << "qorvane: AGAINST and the items cannot both come from standard input\n";
        return 2;
    }
    // A line of AGAINST stands for the number it ends with.
    NumberList keys;
    if (!readCommandItems(args[0], io, keys, {.keepBytes = 11}))
        return 1;
    NumberList list;
    if (!readCommandItems(args.size() > 1 ? args[1] : std::string(), io, list))
        return 1;
    list.removeOneCopyEach(keys);
    return print(list, io);
}

} // namespace qorvane
