#include "db/DbCommands.h"

#include <algorithm>
#include <ostream>

#include "db/DataMdb.h"
#include "db/SegmentQueries.h"
#include "numbers/RulesSettings.h"

namespace qorvane {
namespace {

constexpr const char* kSegmentsUsage =
    "usage: qorvane segments REGION [--carrier 移动|联通|电信] [--range LOW HIGH]\n";
constexpr const char* kLookupUsage = "usage: qorvane lookup NUMBER...\n";
constexpr const char* kClassificationTable = "手机分类";
constexpr std::size_t kSegmentLength = 7;

/// A range box's text: at most seven digits; empty counts as 0, as in the picker.
std::optional<std::int64_t> rangeBound(const std::string& text)
{
    if (text.size() > kSegmentLength ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return text.empty() ? 0 : std::stoll(text);
}

/// A query that failed part way: nothing of its answer is printed.
int reportUnreadable(CommandIo& io, const std::string& why)
{
    io.err << "qorvane: cannot read " << io.programDir.file(kDataMdbName).string() << ": " << why
           << '\n';
    return 1;
}

/// data.mdb of the current folder with its classification table, or a closed Database after
/// telling why.
Database openClassification(CommandIo& io)
{
    Database db = openDataMdb(io.programDir);
    if (!db.isOpen()) {
        io.err << "qorvane: " << databaseFailureText(io.programDir) << " (" << db.lastError()
               << ")\n";
        return db;
    }
    if (!db.hasTable(kClassificationTable)) {
        if (db.lastError().empty())
            io.err << "qorvane: " << io.programDir.file(kDataMdbName).string() << " has no table "
                   << kClassificationTable << '\n';
        else
            reportUnreadable(io, db.lastError());
        db.close();
    }
    return db;
}

} // namespace

int runSegmentsCommand(std::span<const std::string> args, CommandIo& io)
{
    std::optional<std::string> region;
    std::optional<RangeChoice> range;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--carrier" && i + 1 < args.size() && !range) {
            const auto carrier = carrierFromName(args[++i]);
            if (!carrier) {
                io.err << "qorvane: unknown carrier '" << args[i] << "'\n" << kSegmentsUsage;
                return 2;
            }
            range = RangeChoice::ofCarrier(*carrier);
        } else if (args[i] == "--range" && i + 2 < args.size() && !range) {
            const auto low = rangeBound(args[i + 1]);
            const auto high = rangeBound(args[i + 2]);
            if (!low || !high) {
                io.err << "qorvane: a range bound is at most 7 digits\n" << kSegmentsUsage;
                return 2;
            }
            range = RangeChoice::between(*low, *high);
            i += 2;
        } else if (!args[i].starts_with("--") && !region) {
            region = args[i];
        } else {
            io.err << kSegmentsUsage;
            return 2;
        }
    }
    if (!region) {
        io.err << kSegmentsUsage;
        return 2;
    }
    Database db = openClassification(io);
    if (!db.isOpen())
        return 1;
    const auto listed = listSegments(db, *region, range.value_or(RangeChoice::all()));
    if (!listed.ok())
        return reportUnreadable(io, listed.error);
    if (listed.value.empty()) {
        // Nothing of a carrier or a range is an answer; nothing of the region at all is a name
        // the table does not know.
        const auto all = countSegments(db, *region, RangeChoice::all());
        if (!all.ok())
            return reportUnreadable(io, all.error);
        if (all.value == 0) {
            io.err << "qorvane: unknown region '" << *region << "': no segment of "
                   << kClassificationTable << " lies in it\n";
            return 1;
        }
    }
    for (const auto& segment : listed.value)
        io.out << segment << '\n';
    return finishOutput(io) ? 0 : 1;
}

int runLookupCommand(std::span<const std::string> args, CommandIo& io)
{
    if (args.empty()) {
        io.err << kLookupUsage;
        return 2;
    }
    Database db = openClassification(io);
    if (!db.isOpen())
        return 1;
    // The carrier of a segment without one in the table: sys.ini's prefixes, as the export by
    // carrier files it. An unreadable sys.ini is reported and leaves the region answers.
    const auto ini = readSettingsFile(io);
    const NumberRules rules = ini ? RulesSettings::fromIni(*ini).toStartupRules() : NumberRules{};
    const auto carrierOfPrefix = [&](std::string_view number) -> std::string {
        for (Carrier c : kCarriers) {
            if (rules.isCarrier(number, c))
                return std::string(carrierName(c));
        }
        return {};
    };
    // Every answer first: a lookup that fails part way prints none of them.
    std::string lines;
    for (const auto& number : args) {
        const auto info = lookupSegment(db, std::string_view(number).substr(0, kSegmentLength));
        if (!info.ok())
            return reportUnreadable(io, info.error);
        if (info.value) {
            const std::string& carrier = info.value->carrier;
            lines += number + '\t' + info.value->region + '\t' +
                     (carrier.empty() ? carrierOfPrefix(number) : carrier) + '\n';
        } else if (const std::string carrier = carrierOfPrefix(number); !carrier.empty()) {
            lines += number + '\t' + kUnknownRegion + '\t' + carrier + '\n';
        } else {
            lines += number + '\t' + kUnknownRegion + '\n';
        }
    }
    io.out << lines;
    return finishOutput(io) ? 0 : 1;
}

} // namespace qorvane
