/*
 * Implements the command-line "pick" and "export" commands on top of the criteria and export code.
 * Each command reads its arguments left to right through an Options cursor, checks every option as
 * it comes, and on any error prints the reason and usage and returns 2. Pick combines the optional
 * digit, combination and carrier/range criteria into one filter for printKeptItems. Export maps
 * the mode word to an ExportMode, fills an ExportRequest, reads the items, opens data.mdb only for
 * region mode, runs runExport under an InterruptGuard, and prints the items that went into no
 * finished file. sys.ini is read only when a carrier or range criterion needs the rules.
 */
#include "processing/ProcessingCommands.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "base/InterruptGuard.h"
#include "db/DataMdb.h"
#include "numbers/ListTextIo.h"
#include "numbers/NumberList.h"
#include "numbers/RulesSettings.h"
#include "processing/ClassificationRegions.h"
#include "processing/CombinationCriterion.h"
#include "processing/DigitCriterion.h"
#include "processing/NumberExport.h"
#include "processing/NumberText.h"
#include "processing/TypeCriterion.h"

namespace qorvane {
namespace {

constexpr const char* kPickUsage =
    "usage: qorvane pick [--digits PATTERN] [--contains S] [--run N] [--count M --digit D] "
    "[--carrier 移动|联通|电信] [--range LOW HIGH] [FILE]\n";
constexpr const char* kExportUsage =
    "usage: qorvane export all|batch|prefix|repeat|region|carrier --to BASE [--size N] "
    "[--once] [--digits N] [--carrier C | --range LOW HIGH] [FILE]\n";

// The empty text is not digits, so "--contains" with an empty value is refused; only the ASCII
// digits count.
bool isDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

/// The options of one command, read left to right.
class Options {
public:
    // Holds a view of the caller's arguments, so they must outlive the Options object.
    explicit Options(std::span<const std::string> args)
        : m_args(args)
    {
    }
    bool done() const { return m_at >= m_args.size(); }
    // No bounds check: callers test done() first.
    const std::string& next() { return m_args[m_at++]; }
    /// The value after an option, or nullopt when it is missing.
    std::optional<std::string> value()
    {
        // Takes whatever argument comes next, even one starting with "--": "--to --size" makes
        // "--size" the path.
        if (done())
            return std::nullopt;
        return next();
    }

private:
    std::span<const std::string> m_args;
    std::size_t m_at = 0;
};

/// Every item followed by LF; false (reported) when the output cannot be written.
bool printItems(const NumberList& items, CommandIo& io)
{
    // The error is reported here, so callers only pass on the false.
    if (writeLineItems(items, io.out))
        return true;
    io.err << "qorvane: cannot write the output\n";
    return false;
}

/// The rules of sys.ini; nullopt (reported) when the file is there but cannot be read. One
/// too large to read counts as missing, with a warning.
std::optional<NumberRules> currentRules(CommandIo& io)
{
    // A read failure gives nullopt; a too-large file only adds the warning here, and the rules are
    // still built from the ini object.
    const auto ini = readSettingsFile(io);
    if (!ini)
        return std::nullopt;
    if (ini->tooLarge())
        io.err << "qorvane: " << tooLargeIniText(io.programDir.file("sys.ini"))
               << ": its settings count as missing\n";
    return RulesSettings::fromIni(*ini).toStartupRules();
}

/// Reads "--range LOW HIGH" (two 7-digit segments) after the option name.
std::optional<TypeCriterion> readRange(Options& options)
{
    // Both values are taken before either is checked, so a missing HIGH swallows the next
    // argument. Each must be exactly seven ASCII digits, e.g. "1380000" becomes 1380000; LOW above
    // HIGH is accepted and then matches nothing.
    auto low = options.value();
    auto high = options.value();
    if (!low || !high || low->size() != 7 || high->size() != 7 || !isDigits(*low) ||
        !isDigits(*high))
        return std::nullopt;
    return TypeCriterion::ofRange(integerValue(*low), integerValue(*high));
}

std::optional<TypeCriterion> readCarrier(Options& options)
{
    auto name = options.value();
    if (!name)
        return std::nullopt;
    // A name carrierFromName does not know gives nullopt, which the callers turn into a usage
    // error.
    auto carrier = carrierFromName(*name);
    if (!carrier)
        return std::nullopt;
    return TypeCriterion::ofCarrier(*carrier);
}

bool asksForHelp(std::span<const std::string> args)
{
    // Looks at every argument, so a help flag anywhere wins, even as an option's value: "--to -h"
    // prints the usage.
    return std::ranges::any_of(args,
                               [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int usageError(CommandIo& io, const char* usage, std::string_view why)
{
    // Exit code 2 marks a usage error, apart from 1 for a failed read or write.
    io.err << "qorvane: " << why << '\n' << usage;
    return 2;
}

} // namespace

int runPickCommand(std::span<const std::string> args, CommandIo& io)
{
    // Help is handled before any parsing, so it exits 0 even beside arguments that would be
    // refused.
    if (asksForHelp(args)) {
        io.out << kPickUsage;
        return 0;
    }
    Options options(args);
    std::optional<DigitCriterion> digits;
    CombinationCriterion combination;
    std::optional<TypeCriterion> type;
    bool digitGiven = false;
    std::string file;
    while (!options.done()) {
        const std::string& arg = options.next();
        if (arg == "--digits") {
            auto pattern = options.value();
            // A missing pattern and a pattern fromPattern rejects both leave digits empty; a
            // repeated --digits replaces the earlier one.
            digits = pattern ? DigitCriterion::fromPattern(*pattern) : std::nullopt;
            if (!digits)
                return usageError(io, kPickUsage,
                                  "--digits needs 11 characters: \"1\" or \"?\", then digits or "
                                  "\"?\"");
        } else if (arg == "--contains") {
            auto text = options.value();
            if (!text || !isDigits(*text))
                return usageError(io, kPickUsage, "--contains needs digits");
            // A repeated --contains overwrites the earlier text.
            combination.stringOn = true;
            combination.text = *text;
        } else if (arg == "--run") {
            auto n = options.value();
            if (!n || !isDigits(*n))
                return usageError(io, kPickUsage, "--run needs a whole number");
            combination.runOn = true;
            // The value is all digits here, so integerValue reads it whole, saturating at the
            // 64-bit maximum.
            combination.runLength = integerValue(*n);
        } else if (arg == "--count") {
            auto m = options.value();
            if (!m || !isDigits(*m))
                return usageError(io, kPickUsage, "--count needs a whole number");
            combination.countOn = true;
            combination.count = integerValue(*m);
        } else if (arg == "--digit") {
            auto d = options.value();
            if (!d || d->size() != 1 || !isDigits(*d))
                return usageError(io, kPickUsage, "--digit needs one digit");
            // A --digit without --count, or the other way round, is caught after the loop.
            combination.digit = *d;
            digitGiven = true;
        } else if (arg == "--carrier" || arg == "--range") {
            // Only one type criterion is allowed: a second --carrier or --range, of either kind,
            // is refused.
            if (type)
                return usageError(io, kPickUsage, "give one of --carrier and --range");
            type = arg == "--carrier" ? readCarrier(options) : readRange(options);
            if (!type)
                return usageError(io, kPickUsage,
                                  arg == "--carrier" ? "--carrier needs 移动, 联通 or 电信"
                                                     : "--range needs two 7-digit segments");
        } else if (file.empty() && (arg == "-" || !arg.starts_with("--"))) {
            file = arg;
        } else {
            return usageError(io, kPickUsage, "unexpected argument '" + arg + "'");
        }
    }
    // E.g. "--count 3" alone, or "--digit 8" alone, is refused.
    if (combination.countOn != digitGiven)
        return usageError(io, kPickUsage, "--count and --digit go together");
    if (!digits && !combination.anyOn() && !type)
        return usageError(io, kPickUsage, "give at least one criterion");

    // The rules are needed only for a type criterion; otherwise a default NumberRules is used,
    // which the filter never reads since type is empty.
    const std::optional<NumberRules> rules = type ? currentRules(io) : NumberRules{};
    if (!rules)
        return 1;
    // The same test a move applies; the items it would take are the ones printed, as they are
    // read.
    return printKeptItems(file, io, [&](std::string_view text) {
        // Each criterion not given is skipped, so an item must pass every one that was given.
        return (!digits || digits->matches(text)) &&
               (!combination.anyOn() || combination.matches(text)) &&
               (!type || type->matches(text, *rules));
    });
}

int runExportCommand(std::span<const std::string> args, CommandIo& io)
{
    if (asksForHelp(args)) {
        io.out << kExportUsage;
        return 0;
    }
    // The mode must be the first argument: "export --to x all" fails as unknown mode "--to".
    if (args.empty())
        return usageError(io, kExportUsage, "give an export mode");
    ExportRequest request;
    const std::string& mode = args.front();
    if (mode == "all")
        request.mode = ExportMode::All;
    else if (mode == "batch")
        request.mode = ExportMode::Batches;
    else if (mode == "prefix")
        request.mode = ExportMode::Prefix;
    else if (mode == "repeat")
        request.mode = ExportMode::Repeat;
    else if (mode == "region")
        request.mode = ExportMode::Region;
    else if (mode == "carrier")
        request.mode = ExportMode::Type;
    else
        return usageError(io, kExportUsage, "unknown export mode '" + mode + "'");

    // The mode word is left out of the options.
    Options options(args.subspan(1));
    std::optional<std::string> to;
    std::optional<TypeCriterion> type;
    std::string file;
    // Empty when the option belongs to this mode, else the message: "--size" with prefix gives
    // "--size does not belong to export prefix".
    auto onlyFor = [&](ExportMode wanted, const std::string& option) {
        return request.mode == wanted ? std::string()
                                      : option + " does not belong to export " + mode;
    };
    while (!options.done()) {
        const std::string& arg = options.next();
        std::string wrong;
        if (arg == "--to") {
            to = options.value();
            // An empty path is refused as well as a missing one.
            if (!to || to->empty())
                return usageError(io, kExportUsage, "--to needs a path");
        } else if (arg == "--size") {
            if (!(wrong = onlyFor(ExportMode::Batches, arg)).empty())
                return usageError(io, kExportUsage, wrong);
            auto size = options.value();
            // "0" and "00" both give 0 and are refused; a huge value saturates before the cast.
            if (!size || !isDigits(*size) || integerValue(*size) == 0)
                return usageError(io, kExportUsage, "--size needs a whole number above 0");
            request.batchSize = static_cast<std::size_t>(integerValue(*size));
        } else if (arg == "--once") {
            if (!(wrong = onlyFor(ExportMode::Batches, arg)).empty())
                return usageError(io, kExportUsage, wrong);
            // Clears autoBatch, which the dialog's check box otherwise sets.
            request.autoBatch = false;
        } else if (arg == "--digits") {
            if (!(wrong = onlyFor(ExportMode::Prefix, arg)).empty())
                return usageError(io, kExportUsage, wrong);
            auto n = options.value();
            // Same test as --size: all digits and not zero.
            if (!n || !isDigits(*n) || integerValue(*n) == 0)
                return usageError(io, kExportUsage, "--digits needs a whole number above 0");
            request.prefixLength = static_cast<std::size_t>(integerValue(*n));
        } else if (arg == "--carrier" || arg == "--range") {
            if (!(wrong = onlyFor(ExportMode::Type, arg)).empty())
                return usageError(io, kExportUsage, wrong);
            if (type)
                return usageError(io, kExportUsage, "give one of --carrier and --range");
            type = arg == "--carrier" ? readCarrier(options) : readRange(options);
            if (!type)
                return usageError(io, kExportUsage,
                                  arg == "--carrier" ? "--carrier needs 移动, 联通 or 电信"
                                                     : "--range needs two 7-digit segments");
        } else if (file.empty() && (arg == "-" || !arg.starts_with("--"))) {
            file = arg;
        } else {
            return usageError(io, kExportUsage, "unexpected argument '" + arg + "'");
        }
    }
    if (!to)
        return usageError(io, kExportUsage, "--to BASE is required");
    // A type given for another mode was already refused by onlyFor; here carrier mode must have
    // one.
    if (request.mode == ExportMode::Type) {
        if (!type)
            return usageError(io, kExportUsage, "export carrier needs --carrier or --range");
        request.type = *type;
    }
    // exportBaseName strips only a lower-case ".txt": "out.txt" becomes "out", "OUT.TXT" stays
    // whole.
    request.base = exportBaseName(*to);

    // As in pick, sys.ini is read only when the type criterion will test numbers.
    const std::optional<NumberRules> rules =
        request.mode == ExportMode::Type ? currentRules(io) : NumberRules{};
    if (!rules)
        return 1;
    NumberList items;
    if (!readCommandItems(file, io, items))
        return 1;
    // An empty list is refused before any database work or file is written.
    if (items.empty()) {
        io.err << "qorvane: no items to export\n";
        return 1;
    }

    Database db;
    std::optional<ClassificationRegions> regions;
    // data.mdb is opened only for region mode; the other modes pass no lookup to runExport.
    if (request.mode == ExportMode::Region) {
        db = openDataMdb(io.programDir);
        if (!db.isOpen()) {
            io.err << "qorvane: " << databaseFailureText(io.programDir) << '\n';
            return 1;
        }
        regions.emplace(db);
    }
    ExportResult result;
    {
        // Ctrl-C or SIGTERM ends the export between two blocks of a file: the file being
        // written is dropped with its temporary name, the files finished stay whole.
        InterruptGuard interrupts;
        // No progress callback: the command shows none.
        result = runExport(items, request, *rules, regions ? &*regions : nullptr, nullptr,
                           interrupts.stopToken());
    }
    if (!result.regionError.empty()) {
        // Nothing was written, as when data.mdb cannot be opened at all.
        io.err << "qorvane: cannot read " << io.programDir.file(kDataMdbName).string() << ": "
               << result.regionError << '\n';
        // Returns before any items are printed.
        return 1;
    }
    int code = 0;
    // Every failed file is named; the run goes on so the remaining items are still printed.
    for (const std::string& path : result.failedFiles) {
        io.err << "qorvane: cannot write " << path << '\n';
        code = 1;
    }
    // What went into no finished file is printed, after an interrupt too: with the files it
    // is the whole list.
    removeExported(items, result);
    // Removal must come first so only items in no finished file are printed.
    if (!printItems(items, io))
        code = 1;
    // An interrupt sets the exit code whatever else failed, and skips the empty-result check
    // below.
    if (result.stopped) {
        io.err << "qorvane: interrupted after " << result.filesWritten
               << " files; the numbers not written are printed\n";
        return InterruptGuard::kExitCode;
    }
    // Checked after printing, so the items still appear; no match counts as failure with code 1.
    if (request.mode == ExportMode::Type && result.chosen == 0) {
        io.err << "没有符合要求的数据！\n";
        code = 1;
    }
    return code;
}

} // namespace qorvane
