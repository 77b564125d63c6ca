#include "processing/ListCommands.h"

#include <chrono>
#include <ostream>
#include <random>

#include "base/Encoding.h"
#include "base/NullProgress.h"
#include "numbers/ListTextIo.h"
#include "numbers/RulesSettings.h"
#include "processing/ListOperations.h"

namespace qorvane {
namespace {

/// The items of FILE, or of standard input for none or "-"; prints the failure itself.
bool readItems(const std::string& file, CommandIo& io, NumberList& list)
{
    if ((file.empty() || file == "-") && !checkStandardInput(io))
        return false;
    const bool ok = file.empty() || file == "-" ? readLineItems(io.in, list)
                                                : readLineItemsFromFile(file, list);
    if (!ok)
        io.err << "qorvane: cannot read " << (file.empty() ? std::string("standard input") : file)
               << '\n';
    return ok;
}

int usage(CommandIo& io, const char* text)
{
    io.err << "qorvane: usage: qorvane " << text << '\n';
    return 2;
}

int print(const NumberList& list, CommandIo& io)
{
    if (!writeLineItems(list, io.out)) {
        io.err << "qorvane: cannot write the output\n";
        return 1;
    }
    return 0;
}

/// Reads the one optional FILE argument, changes the list, prints it.
template <typename Change>
int runOnItems(std::span<const std::string> args, CommandIo& io, const char* usageText,
               Change&& change)
{
    if (args.size() > 1)
        return usage(io, usageText);
    NumberList list;
    if (!readItems(args.empty() ? std::string() : args[0], io, list))
        return 1;
    change(list);
    return print(list, io);
}

} // namespace

int runDedupeCommand(std::span<const std::string> args, CommandIo& io)
{
    return runOnItems(args, io, "dedupe [FILE]", [](NumberList& list) {
        NullProgress progress;
        removeDuplicateNumbers(list, progress);
    });
}

int runSortCommand(std::span<const std::string> args, CommandIo& io)
{
    return runOnItems(args, io, "sort [FILE]", [](NumberList& list) {
        NullProgress progress;
        sortNumbers(list, ListSide::Target, progress);
    });
}

int runShuffleCommand(std::span<const std::string> args, CommandIo& io)
{
    return runOnItems(args, io, "shuffle [FILE]", [](NumberList& list) {
        std::random_device device;
        const auto seed =
            (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        NullProgress progress;
        shuffleNumbers(list, seed, progress);
    });
}

int runCleanCommand(std::span<const std::string> args, CommandIo& io)
{
    bool missing = false;
    const auto ini = readSettingsFile(io, &missing);
    if (!ini)
        return 1;
    const NumberRules rules = RulesSettings::fromIni(*ini).toStartupRules();
    // An empty or damaged sys.ini drops every item just as a missing one does.
    if (missing || rules.passesNothing())
        io.err << "qorvane: "
               << (missing ? "no sys.ini" : "no two-digit prefixes (手机号前两位) in sys.ini")
               << " in " << io.programDir.path().string() << ": no item passes\n";
    return runOnItems(args, io, "clean [FILE]", [&](NumberList& list) {
        NullProgress progress;
        removeNonMobileNumbers(list, rules, progress);
    });
}

int runFilterCommand(std::span<const std::string> args, CommandIo& io)
{
    if (args.empty() || args.size() > 2)
        return usage(io, "filter AGAINST [FILE]");
    if (args[0] == "-" && (args.size() == 1 || args[1] == "-")) {
        io.err << "qorvane: AGAINST and the items cannot both come from standard input\n";
        return 2;
    }
    auto against = readCommandInput(args[0], io);
    if (!against)
        return 1;
    const std::string keys = decodeText(*against);
    against.reset();
    NumberList list;
    if (!readItems(args.size() > 1 ? args[1] : std::string(), io, list))
        return 1;
    NullProgress progress;
    filterNumbers(list, keys, progress);
    return print(list, io);
}

} // namespace qorvane
