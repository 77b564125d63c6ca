#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/IniFile.h"
#include "base/ProgramDir.h"

namespace qorvane {

class EngineHosts;

/// How a keyword is percent-encoded into an engine's request address.
enum class KeywordEncoding { Utf8, Gbk };

/// One search engine as engines.ini defines it: where its result pages are, how they are paged,
/// which of their elements are results, and how it is spared.
struct EngineDefinition {
    std::string name;    ///< the section name
    int line = 0;        ///< of the section header in the file, for messages
    bool enabled = true; ///< 启用
    std::string address; ///< 地址, with {关键词} and {页值} in it
    KeywordEncoding encoding = KeywordEncoding::Utf8; ///< 编码
    long long firstPage = 0;                          ///< 页值: the value of page 1 …
    long long pageStep = 10;                          ///< … and what each later page adds
    int maxPages = 50;                                ///< 最多页数
    std::string results; ///< 结果: XPath 1.0 over the result page; empty for the classic rule
    std::vector<std::string> verification; ///< 验证: texts that mark a verification page
    int pauseMinutes = 10;                 ///< 暂停分钟: rest after a verification page
    int intervalSeconds = 2;               ///< 间隔秒: least time between two result pages
    /// Why the definition cannot be used, in the user's words; empty when it can.
    std::string problem;

    /// Empty 结果: every absolute link of the result page that holds no engine's domain.
    bool classic() const { return results.empty(); }
    bool usable() const { return problem.empty(); }
    /// The address of result page `page` (from 1) of `keyword` (UTF-8).
    std::string requestUrl(std::string_view keyword, int page) const;
    /// The host of the address, in lower case, with its port when one is written: what
    /// redirect links of the engine share.
    std::string host() const;
};

/// The engines of engines.ini in file order, with what is wrong with the file.
struct EngineList {
    std::vector<EngineDefinition> engines;
    /// Lines the reading could not place ("第 3 行：…"); the definitions still serve.
    std::vector<std::string> warnings;

    /// The definition of that name, or nullptr.
    const EngineDefinition* find(std::string_view name) const;
    EngineDefinition* find(std::string_view name);
    /// The definitions a run walks: enabled and usable, in file order.
    std::vector<EngineDefinition> walked() const;
    /// What a followed link must not hold under the classic rule: the hosts of the classic
    /// definitions without "www.", the hosts of the others marked off by "//" or ".", "google"
    /// and "bing.com".
    std::vector<std::string> domainFragments() const;
};

inline constexpr const char* kEnginesFileName = "engines.ini";

/// The shipped engines.ini.
std::string_view enginesTemplate();

/// Reads the text of an engines.ini: one "[名称]" section per engine; "键=值" lines; lines
/// that start with ";" or "#" are comments. Every definition is checked (its address, its
/// numbers, its XPath expression), and one that cannot be used says why in `problem`.
EngineList parseEngines(std::string_view text);

/// The four engines of 2012 (百度（经典）, 雅虎, 搜搜, 搜狗（经典）) of the shipped file,
/// turned on, on the hosts `hosts` names: the walk of settings files that know no engines.ini.
std::vector<EngineDefinition> classicEngines(const EngineHosts& hosts);

/// The sys.ini keys of section "搜索引擎" that name the host of a classic engine ("百度",
/// "雅虎", "搜搜", "搜狗") keep doing so: each one set replaces the host of the definition of
/// that engine (百度（经典）, 雅虎, 搜搜, 搜狗（经典）).
void applyLegacyHosts(EngineList& engines, const IniFile& sysIni);

/// The engines of the program folder's engines.ini, made from the template first when the
/// folder has none, with the legacy hosts of `sysIni` laid over them. A file that cannot be
/// read or made leaves the template's engines and a warning that says why.
EngineList loadEngines(const ProgramDir& dir, const IniFile& sysIni);

/// Writes the template over engines.ini, keeping the old file as engines.ini.bak. Returns what
/// went wrong; empty when all is well.
std::string resetEngines(const ProgramDir& dir);

/// Sets 启用 of the engine `name` in engines.ini, changing that one line (or adding it after
/// the section header) and nothing else of the file. Returns what went wrong; empty when all is
/// well.
std::string setEngineEnabled(const ProgramDir& dir, std::string_view name, bool enabled);

} // namespace qorvane
