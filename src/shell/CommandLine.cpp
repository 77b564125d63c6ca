/*
 * Dispatches headless command lines through kCommands, a fixed table that pairs each command name
 * with its usage text, summary, handler and use of the program folder. runCommandLine maps "-h"
 * and "help" to "--help", finds the row by exact name and passes it the remaining arguments. When
 * the handler succeeds, it confirms the output with finishOutput. programDirUse reads the same
 * table so that the caller can ready the folder before the command runs, and --help and --version
 * are rows like any other.
 */
#include "shell/CommandLine.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "db/DataCommand.h"
#include "db/DbCommands.h"
#include "directory/DirectoryCommand.h"
#include "generation/GenerateCommand.h"
#include "import/ExtractCommand.h"
#include "processing/ListCommands.h"
#include "processing/ProcessingCommands.h"
#include "websearch/EnginesCommand.h"
#include "websearch/SearchCommand.h"

namespace qorvane {
namespace {

// One row of the table; use defaults to Files, so a row that omits it is treated as reading or
// writing the folder's files.
struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    CommandHandler run;
    ProgramDirUse use = ProgramDirUse::Files;
};

// Declared ahead because the table names it while its body walks the table, which must therefore
// be defined first.
int printHelp(std::span<const std::string>, CommandIo& io);
// The manual page is made from --help and leaves out this line, which differs on each machine.
constexpr const char* kProgramFolderLine = "Program folder in use: ";
int printVersion(std::span<const std::string>, CommandIo& io);

// Every headless command, in the order --help lists them.
constexpr Command kCommands[] = {
    {"--help", "--help", "list the commands", printHelp, ProgramDirUse::None},
    {"--version", "--version", "print the program's version", printVersion, ProgramDirUse::None},
    {"extract", "extract [FILE...]", "mobile numbers in text, Excel, Word", runExtractCommand},
    {"search", "search TASK [--for SECONDS]", "run a stored web search task", runSearchCommand,
     ProgramDirUse::Database},
    {"engines", "engines [test NAME KEYWORD | --reset]",
     "the search engines of engines.ini; try one; write the shipped file again", runEnginesCommand},
    {"directory", "directory TASK --out FILE [--for SECONDS]",
     "run a stored directory task, write its records (.xls, .xlsx)", runDirectoryCommand,
     ProgramDirUse::Database},
    {"segments", "segments REGION [--carrier C | --range LOW HIGH]",
     "list a region's segments (C: 移动, 联通 or 电信)", runSegmentsCommand,
     ProgramDirUse::Database},
    {"generate", "generate SEGMENT...", "every number of 7-digit segments", runGenerateCommand},
    {"lookup", "lookup NUMBER...", "print the region and carrier of each number's segment",
     runLookupCommand, ProgramDirUse::Database},
    {"data", "data [import FILE]",
     "segments per prefix and their sources; import a phone.dat or a table", runDataCommand,
     ProgramDirUse::Database},
    {"pick", "pick CRITERIA [FILE]", "items a move would take (pick --help)", runPickCommand},
    {"export", "export MODE --to BASE [FILE]", "export files (export --help)", runExportCommand,
     ProgramDirUse::Database},
    {"dedupe", "dedupe [FILE]", "remove repeated lines, keeping the first", runDedupeCommand},
    {"sort", "sort [FILE]", "lines in ascending text order", runSortCommand},
    {"shuffle", "shuffle [FILE]", "lines in random order", runShuffleCommand},
    {"clean", "clean [FILE]", "keep the lines that may be mobile numbers (sys.ini)",
     runCleanCommand},
    {"filter", "filter AGAINST [FILE]", "remove one copy per line of AGAINST", runFilterCommand},
};

int printHelp(std::span<const std::string>, CommandIo& io)
{
    io.out << "Usage: qorvane [--dir DIR] [<command> [args]]\n"
              "Without a command, opens the desktop window; with one, runs it without a window.\n\n"
              "Commands:\n";
    // The usage column is as wide as the longest usage: "segments REGION [--carrier C | --range
    // LOW HIGH]" is 48 characters, so "--help" is padded with 42 spaces before the two-space gap
    // and its summary.
    std::size_t width = 0;
    for (const auto& c : kCommands)
        width = std::max(width, std::string_view(c.usage).size());
    // std::left stays on the stream, but setw applies to one insertion only, so it is set again on
    // each row.
    for (const auto& c : kCommands)
        io.out << "  " << std::left << std::setw(static_cast<int>(width)) << c.usage << "  "
               << c.summary << '\n';
    io.out << "\nThe data files (sys.ini, data.mdb, add.dat, engines.ini) live in the program\n"
              "folder: DIR when --dir DIR is given; else the current directory when it holds\n"
              "sys.ini; else $XDG_DATA_HOME/qorvane (~/.local/share/qorvane), made from the\n"
              "installed data files on first use. A newer installed data.mdb replaces the segment\n"
              "table there and keeps the stored tasks and the imported segments. engines.ini, the\n"
              "search engines of general web search tasks, is written on first use and then left\n"
              "to the user.\n";
    io.out << kProgramFolderLine << io.programDir.path().string() << " (" << io.programDir.reason()
           << ")\n";
    return 0;
}

int printVersion(std::span<const std::string>, CommandIo& io)
{
    io.out << "qorvane " << QORVANE_VERSION << '\n';
    return 0;
}

} // namespace

// Resolves the same aliases as runCommandLine; an unknown name gives None, so no folder is
// prepared for it and runCommandLine then reports it as unknown.
ProgramDirUse programDirUse(std::string_view name)
{
    if (name == "-h" || name == "help")
        name = "--help";
    for (const auto& c : kCommands) {
        if (name == c.name)
            return c.use;
    }
    return ProgramDirUse::None;
}

int runCommandLine(const std::vector<std::string>& args, CommandIo& io)
{
    // No arguments print the help and return 0.
    if (args.empty())
        return printHelp({}, io);
    std::string_view name = args.front();
    if (name == "-h" || name == "help")
        name = "--help";
    for (const auto& c : kCommands) {
        if (name != c.name)
            continue;
        // The handler sees only its own arguments, without the command name; a nonzero code comes
        // back unchanged, while a zero whose output then fails finishOutput becomes 1.
        const int code = c.run(std::span<const std::string>(args).subspan(1), io);
        // A command that reports success has its output checked once more, so that none can
        // pass off lost output as done.
        return code == 0 && !finishOutput(io) ? 1 : code;
    }
    // Exit code 2 marks an unmatched name; the message goes to err and nothing is written to out.
    io.err << "qorvane: unknown command '" << args.front() << "' (see qorvane --help)\n";
    return 2;
}

} // namespace qorvane
