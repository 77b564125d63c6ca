/*
 * Implements "qorvane data". Without arguments it prints the stamp and the per-prefix segment
 * counts of data.mdb; with "import FILE" it reads a segment file and merges it. runDataCommand
 * picks the action. Each action prints to io.out, reports problems to io.err and returns the exit
 * status: 0 on success, 1 on failure, 2 for a bad command line, or InterruptGuard::kExitCode when
 * an import is stopped.
 */
#include "db/DataCommand.h"

#include <iomanip>
#include <ostream>

#include "base/InterruptGuard.h"
#include "db/DataMdb.h"
#include "db/SegmentCoverage.h"
#include "db/SegmentImport.h"
#include "numbers/RulesSettings.h"

namespace qorvane {
namespace {

constexpr const char* kDataUsage = "usage: qorvane data [import FILE]\n";

std::string releaseOf(std::int64_t version)
{
    // The stamp packs three three-digit fields, so 3004005 gives "3.4.5".
    return std::to_string(version / 1'000'000) + "." + std::to_string(version / 1000 % 1000) + "." +
           std::to_string(version % 1000);
}

/// Ten columns a row: the prefixes 130 to 139 on the first, and so on to 199.
void printPrefixGrid(std::ostream& out,
                     const std::array<std::int64_t, SegmentCoverage::kPrefixes>& counts)
{
    out << "    ";
    for (int digit = 0; digit < 10; ++digit)
        out << std::setw(7) << digit;
    out << '\n';
    for (std::size_t row = 0; row < SegmentCoverage::kPrefixes / 10; ++row) {
        // Each row label is the tens of a prefix plus "x": with the first prefix 130, row 2 reads
        // "15x" and prints counts[20] to counts[29].
        out << (SegmentCoverage::kFirstPrefix / 10 + static_cast<int>(row)) << "x ";
        for (std::size_t digit = 0; digit < 10; ++digit)
            out << std::setw(7) << counts[row * 10 + digit];
        out << '\n';
    }
}

int showCoverage(CommandIo& io)
{
    Database db = openDataMdb(io.programDir);
    if (!db.isOpen()) {
        io.err << "qorvane: " << kDatabaseFailureText << " (" << db.lastError() << ")\n";
        return 1;
    }
    const QueryAnswer<SegmentCoverage> answer = readSegmentCoverage(db);
    if (!answer.ok()) {
        io.err << "qorvane: cannot read " << kDataMdbName << ": " << answer.error << '\n';
        return 1;
    }
    const SegmentCoverage& coverage = answer.value;
    std::ostream& out = io.out;
    out << "data.mdb: " << io.programDir.file(kDataMdbName).string() << '\n';
    // A stamp of 0 or less is treated as none.
    if (coverage.stamp.version > 0)
        out << "shipped data: stamp " << coverage.stamp.version << " (release "
            << releaseOf(coverage.stamp.version) << "), digest " << coverage.stamp.digest << '\n';
    else
        out << "shipped data: no stamp (a file from before stamps)\n";
    out << "\nsegments per three-digit prefix, 130 to 199:\n";
    printPrefixGrid(out, coverage.segments);
    // The imported grid is printed only when something was imported.
    if (coverage.totalImported > 0) {
        out << "\nimported segments among them:\n";
        printPrefixGrid(out, coverage.imported);
    }
    out << "\ntotal: " << coverage.total << " segments";
    if (coverage.outside > 0)
        out << " (" << coverage.outside << " outside 130 to 199)";
    out << ", " << coverage.totalImported << " of them imported\n";

    // The shipped count is derived as the total minus the imported segments.
    out << "\nwhere they came from:\n"
        << "  shipped with the program: " << coverage.total - coverage.totalImported
        << " segments\n";
    for (const SegmentCoverage::Source& source : coverage.sources)
        out << "  imported " << source.time << " from " << source.file << " (" << source.format
            << "): " << source.stored << " segments, " << source.inForce << " in force\n";
    out << "\nImported segments are kept apart (table 导入号段) and laid again over the shipped\n"
           "ones after every data upgrade. Refresh them with: qorvane data import FILE\n";
    // When finishOutput returns false, the exit status is 1.
    return finishOutput(io) ? 0 : 1;
}

void printSkipped(const SegmentImportReport& report, std::ostream& err)
{
    if (report.skipped == 0)
        return;
    // Lists at most the places held in firstSkipped, and adds an ellipsis when more places were
    // skipped than listed.
    err << "qorvane: skipped " << report.skipped << " segments of " << report.skippedPlaces
        << " places that are no region of add.dat: ";
    for (std::size_t i = 0; i < report.firstSkipped.size(); ++i)
        err << (i ? ", " : "") << report.firstSkipped[i].first << " ("
            << report.firstSkipped[i].second << ")";
    if (report.skippedPlaces > report.firstSkipped.size())
        err << ", …";
    err << '\n';
}

int importFile(const std::string& file, CommandIo& io)
{
    const auto ini = readSettingsFile(io);
    // A settings file that cannot be read ends the import with status 1 before the segment file is
    // opened.
    if (!ini)
        return 1;
    const NumberRules rules = RulesSettings::fromIni(*ini).toStartupRules();
    SegmentFileRead read = readSegmentFile(file);
    SegmentImportReport report;
    {
        // Read first: a stop then rolls the merge back and leaves data.mdb as it was.
        InterruptGuard interrupts;
        report =
            importSegments(io.programDir, file, std::move(read), rules, interrupts.stopToken());
        // An interrupted import returns before its outcome is looked at, with InterruptGuard's
        // exit code.
        if (interrupts.requested()) {
            io.err << "qorvane: interrupted; " << kDataMdbName << " was not changed\n";
            return InterruptGuard::kExitCode;
        }
    }
    using Outcome = SegmentImportReport::Outcome;
    if (report.outcome == Outcome::Refused) {
        io.err << "qorvane: cannot import " << file << ": " << report.error.reason << "; "
               << kDataMdbName << " was not changed\n";
        return 1;
    }
    // Skipped places are reported before the Nothing check, so an import that stored nothing still
    // says which places were refused.
    printSkipped(report, io.err);
    if (report.outcome == Outcome::Nothing) {
        io.err << "qorvane: nothing imported from " << report.file.string() << ": no place of its "
               << report.entries << " segments is a region of add.dat\n";
        return 1;
    }
    io.out << "imported " << report.stored() << " of " << report.entries << " segments from "
           << report.file.string() << " (" << segmentFileFormatName(report.format);
    // The version is shown only when the file carried one.
    if (!report.version.empty())
        io.out << ", version " << report.version;
    io.out << "): " << report.added << " new, " << report.replaced << " replaced\n";
    return finishOutput(io) ? 0 : 1;
}

} // namespace

int runDataCommand(std::span<const std::string> args, CommandIo& io)
{
    if (args.empty())
        return showCoverage(io);
    // Only exactly "import FILE" imports; "import" alone or extra arguments get the usage text.
    if (args.size() == 2 && args[0] == "import")
        return importFile(args[1], io);
    io.err << kDataUsage;
    return 2;
}

} // namespace qorvane
