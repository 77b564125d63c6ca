/*
 * Implements the `engines` command. runEnginesCommand handles a lone `--reset` by itself. For the
 * other forms it reads the settings file and loads the engine list from the program directory with
 * those settings. With no arguments each engine is listed; with `test NAME KEYWORD` the engine is
 * looked up, fetching and HTML parsing are set up, and tryEngine fetches page 1 under a
 * FetchPolicy built from the settings. The exit code is 0 on success, 1 on any failure and 2 on
 * wrong usage.
 */
#include "websearch/EnginesCommand.h"

#include <ostream>

#include "crawl/CrawlSettings.h"
#include "crawl/FetchPolicy.h"
#include "crawl/HtmlXPath.h"
#include "crawl/PageFetcher.h"
#include "websearch/EngineWalk.h"
#include "websearch/SearchEngines.h"

namespace qorvane {
namespace {

constexpr const char* kUsage = "usage: qorvane engines [test NAME KEYWORD | --reset]\n";

const char* stateWord(const EngineDefinition& engine)
{
    // The usable check comes first, so an unusable engine shows 有误 even when it is enabled.
    if (!engine.usable())
        return "有误";
    return engine.enabled ? "启用" : "停用";
}

int list(const EngineList& engines, CommandIo& io)
{
    for (const EngineDefinition& engine : engines.engines) {
        // The third column holds the address for a usable engine and the problem text otherwise.
        // Warnings go to stderr, so stdout keeps exactly one tab-separated line per engine.
        io.out << engine.name << '\t' << stateWord(engine) << '\t'
               << (engine.usable() ? engine.address : engine.problem) << '\n';
    }
    for (const std::string& warning : engines.warnings)
        io.err << "qorvane: " << kEnginesFileName << ": " << warning << '\n';
    // A false result from finishOutput turns an otherwise complete listing into exit code 1.
    return finishOutput(io) ? 0 : 1;
}

int test(const EngineList& engines, const std::string& name, const std::string& keyword,
         const IniFile& ini, const FetchLimits& limits, CommandIo& io)
{
    const EngineDefinition* engine = engines.find(name);
    if (!engine) {
        io.err << "qorvane: " << io.programDir.file(kEnginesFileName).string()
               << " has no engine named '" << name << "'\n";
        return 1;
    }
    if (!engine->usable()) {
        io.err << "qorvane: " << name << ": " << engine->problem << '\n';
        return 1;
    }
    // Global fetcher and parser setup happens only on the test path; listing fetches nothing.
    PageFetcher::globalInit();
    initHtmlParser();
    FetchPolicy policy(CrawlSettings::fromIni(ini));
    const EngineTry result =
        tryEngine(*engine, keyword, engines.domainFragments(), limits, &policy);
    for (const std::string& line : engineTryLines(result))
        io.out << line << '\n';
    if (!finishOutput(io))
        return 1;
    // Every line is printed whatever the outcome, but only Results exits 0; NoResults,
    // Verification, Unreachable and Failed all exit 1.
    return result.outcome == EngineTry::Outcome::Results ? 0 : 1;
}

} // namespace

int runEnginesCommand(std::span<const std::string> args, CommandIo& io)
{
    // Uses default FetchLimits; the other overload lets callers pass shorter bounds.
    return runEnginesCommand(args, io, FetchLimits{});
}

int runEnginesCommand(std::span<const std::string> args, CommandIo& io, const FetchLimits& limits)
{
    // `--reset` counts only as the sole argument; `--reset` with anything else falls through to
    // the usage check below.
    if (args.size() == 1 && args[0] == "--reset") {
        if (std::string failure = resetEngines(io.programDir); !failure.empty()) {
            io.err << "qorvane: " << failure << '\n';
            return 1;
        }
        io.err << "qorvane: wrote " << io.programDir.file(kEnginesFileName).string()
               << " from the template; the old file is " << kEnginesFileName << ".bak\n";
        return 0;
    }
    const bool testing = !args.empty() && args[0] == "test";
    // Only an empty argument list or `test` followed by exactly two words is accepted; for
    // example, `engines test NAME` with no keyword prints the usage and returns 2.
    if (!(args.empty() || (testing && args.size() == 3))) {
        io.err << kUsage;
        return 2;
    }
    const auto ini = readSettingsFile(io);
    if (!ini)
        return 1;
    const EngineList engines = loadEngines(io.programDir, *ini);
    if (!testing)
        return list(engines, io);
    return test(engines, args[1], args[2], *ini, limits, io);
}

} // namespace qorvane
