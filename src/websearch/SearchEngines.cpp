/*
 * Reads, checks and edits the engines.ini definitions of search engines. parseEngines walks the
 * text line by line, opens a definition at each section header, feeds its key=value lines to
 * setKey, and when the next header or the end of the text comes, records as its problem the first
 * value error or else whatever checked finds. loadEngines makes the file from the embedded
 * template when nothing is at its path, reads it (falling back to the template with a warning),
 * and applyLegacyHosts then lays the sys.ini hosts over it. requestUrl fills the keyword and page
 * marks. setEngineEnabled and resetEngines write the file back.
 */
#include "websearch/SearchEngines.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <unordered_set>

#include "base/Encoding.h"
#include "base/InputLimits.h"
#include "base/TextFile.h"
#include "crawl/HtmlXPath.h"
#include "crawl/UrlParts.h"
#include "websearch/EngineHosts.h"
#include "websearch/WebText.h"

namespace qorvane {
namespace {

// These are the placeholders requestUrl replaces in 地址; checked insists on the keyword mark, while
// the page mark may be absent.
constexpr std::string_view kKeywordMark = "{关键词}";
constexpr std::string_view kPageMark = "{页值}";
/// More engines than anyone defines; a longer file is a mistake, not a configuration.
constexpr std::size_t kMaxEngines = 200;

// The shipped template's bytes are embedded at build time, and enginesTemplate hands them out as a
// view into this array.
const unsigned char kTemplate[] = {
#include "EnginesTemplate.inc"
};

/// A line of the file without its line end and the blanks around it.
std::string_view lineContent(std::string_view line)
{
    // Both line ends are stripped so that LF and CR LF files give the same content.
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return trimBlanks(line);
}

std::string lineText(int line)
{
    // This is the prefix of every parse warning, so the user can find the offending line in the
    // file.
    return "第 " + std::to_string(line) + " 行：";
}

/// A whole number in [low, high], or nullopt.
std::optional<long long> number(std::string_view text, long long low, long long high)
{
    text = trimBlanks(text);
    long long value = 0;
    // from_chars must consume the whole trimmed text: "10abc" stops early and "+5" is not
    // accepted, so both give nullopt, as does a value that overflows or falls outside [low, high].
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

std::string withoutWww(std::string host)
{
    if (host.starts_with("www."))
        host.erase(0, 4);
    return host;
}

/// The address with its host (and port) replaced by `host`.
std::string withHost(const std::string& address, std::string_view host)
{
    // An address without a scheme separator comes back unchanged.
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos)
        return address;
    const std::size_t start = scheme + 3;
    std::size_t end = address.find_first_of("/?#", start);
    if (end == std::string::npos)
        end = address.size();
    return address.substr(0, start) + std::string(host) + address.substr(end);
}

/// Sets one key of a definition from the file; false for a key that is none of ours.
bool setKey(EngineDefinition& engine, std::string_view key, std::string_view value,
            std::string& problem)
{
    // Only the first failure of a definition is kept, so a later bad key cannot hide the earlier
    // message; a failing key leaves its field at its previous value.
    const auto fail = [&](std::string text) {
        if (problem.empty())
            problem = std::move(text);
    };
    if (key == "启用") {
        if (value == "1" || value == "0")
            engine.enabled = value == "1";
        else
            fail("启用须为 1 或 0");
    } else if (key == "地址") {
        engine.address = value;
    } else if (key == "编码") {
        std::string upper(value);
        // Upper-casing is ASCII only, which is enough for the names compared below; other bytes
        // pass through unchanged.
        std::ranges::transform(upper, upper.begin(), [](char c) {
            return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        });
        if (upper == "UTF-8" || upper == "UTF8")
            engine.encoding = KeywordEncoding::Utf8;
        else if (upper == "GBK" || upper == "GB2312" || upper == "GB18030")
            engine.encoding = KeywordEncoding::Gbk;
        else
            fail("编码须为 UTF-8 或 GBK");
    } else if (key == "页值") {
        std::string text(value);
        // Full-width commas become ASCII ones first, so "1，10" reads as first 1 and step 10. Only
        // the first comma splits: "1,10,5" leaves "10,5" as the step, which fails, and a value
        // without any comma fails too.
        for (std::size_t at; (at = text.find("，")) != std::string::npos;)
            text.replace(at, std::string_view("，").size(), ",");
        const std::size_t comma = text.find(',');
        auto first = comma == std::string::npos
                         ? std::nullopt
                         : number(std::string_view(text).substr(0, comma), 0, 1'000'000'000);
        auto step = comma == std::string::npos
                        ? std::nullopt
                        : number(std::string_view(text).substr(comma + 1), 0, 1'000'000);
        if (first && step) {
            engine.firstPage = *first;
            engine.pageStep = *step;
        } else {
            fail("页值须为两个整数 first,step，如 0,10");
        }
    } else if (key == "最多页数") {
        if (auto pages = number(value, 1, 1000))
            engine.maxPages = static_cast<int>(*pages);
        else
            fail("最多页数须为 1 到 1000 的整数");
    } else if (key == "结果") {
        engine.results = value;
    } else if (key == "验证") {
        // A repeated 验证 key replaces the list rather than extending it. Parts are split on ';' and
        // blank parts are dropped, so "a; ;b" gives a and b.
        engine.verification.clear();
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t semicolon = rest.find(';');
            std::string_view part = trimBlanks(rest.substr(0, semicolon));
            if (!part.empty())
                engine.verification.emplace_back(part);
            if (semicolon == std::string_view::npos)
                break;
            rest.remove_prefix(semicolon + 1);
        }
    } else if (key == "暂停分钟") {
        if (auto minutes = number(value, 0, 24 * 60))
            engine.pauseMinutes = static_cast<int>(*minutes);
        else
            fail("暂停分钟须为 0 到 1440 的整数");
    } else if (key == "间隔秒") {
        if (auto seconds = number(value, 0, 3600))
            engine.intervalSeconds = static_cast<int>(*seconds);
        else
            fail("间隔秒须为 0 到 3600 的整数");
    } else {
        // An unknown key leaves the definition untouched; parseEngines turns it into a warning,
        // not a problem, so the definition stays usable.
        return false;
    }
    return true;
}

/// What makes a definition unusable beyond its single values; empty when nothing does.
std::string checked(const EngineDefinition& engine)
{
    // These checks run after all the values are set, in this order, and the first one that fails
    // names the problem.
    if (engine.address.empty())
        return "没有地址";
    if (!engine.address.starts_with("http://") && !engine.address.starts_with("https://"))
        return "地址须以 http:// 或 https:// 开头";
    if (engine.address.find(kKeywordMark) == std::string::npos)
        return "地址中没有 {关键词}";
    if (engine.address.size() > 4096)
        return "地址过长";
    // The marks are filled with a sample keyword and page 1, so the address is parsed in the form
    // a request would use.
    if (!splitUrl(engine.requestUrl("x", 1)))
        return "地址不是有效的网址";
    if (!engine.classic()) {
        std::string error;
        // The compiler's error text goes into the problem, so the user sees why the expression was
        // rejected.
        if (!HtmlXPath::compile(engine.results, &error))
            return "结果不是有效的 XPath 表达式（" + error + "）";
    }
    return {};
}

/// The bytes of engines.ini, or nullopt with `failure` saying why: not a regular file, not
/// readable, or past the bound of a settings file.
std::optional<std::string> readEnginesFile(const std::filesystem::path& path, std::string& failure)
{
    std::error_code error;
    // A missing path passes this test and then fails in readFileBytes with its own error. Anything
    // that exists but is not a regular file is refused before reading.
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
        failure = path.string() + " 不是普通文件";
        return std::nullopt; // a FIFO would never end, a folder holds no engines
    }
    // The bound is passed to the read, and a result still longer than the bound becomes a failure
    // below instead of being parsed.
    std::optional<std::string> bytes = readFileBytes(path, &error, inputlimits::kMaxIniBytes);
    if (!bytes)
        failure = "无法读取 " + path.string() + "：" + error.message();
    else if (bytes->size() > inputlimits::kMaxIniBytes)
        failure =
            path.string() + " 超过 " + std::to_string(inputlimits::kMaxIniBytes) + " 字节，未读";
    else
        return bytes;
    return std::nullopt;
}

} // namespace

std::string EngineDefinition::requestUrl(std::string_view keyword, int page) const
{
    const std::string encoded = percentEncode(
        encoding == KeywordEncoding::Gbk ? utf8ToGb18030(keyword) : std::string(keyword));
    // Page 1 maps to firstPage and each later page adds pageStep: with 0,10, page 3 gives 0 + 2 ×
    // 10 = 20. The arithmetic is done in long long because firstPage may be as large as 1e9.
    const std::string value = std::to_string(firstPage + (page - 1LL) * pageStep);
    std::string url;
    url.reserve(address.size() + encoded.size());
    std::string_view rest = address;
    for (;;) {
        // Each round replaces the nearer of the two marks and resumes scanning after it. Every
        // occurrence of either mark is filled, and substituted text is never scanned again.
        const std::size_t keywordAt = rest.find(kKeywordMark);
        const std::size_t pageAt = rest.find(kPageMark);
        const std::size_t at = std::min(keywordAt, pageAt);
        if (at == std::string_view::npos) {
            url += rest;
            return url;
        }
        url += rest.substr(0, at);
        if (at == keywordAt) {
            url += encoded;
            rest.remove_prefix(at + kKeywordMark.size());
        } else {
            url += value;
            rest.remove_prefix(at + kPageMark.size());
        }
    }
}

std::string EngineDefinition::host() const
{
    // The host comes from a filled-in address, parsed the same way checked validates it. An
    // address that cannot be parsed gives an empty string, which domainFragments skips.
    const std::optional<UrlParts> parts = splitUrl(requestUrl("x", 1));
    return parts ? parts->hostAndPort() : std::string();
}

const EngineDefinition* EngineList::find(std::string_view name) const
{
    // This is a linear search by exact name; with duplicate names, the first definition in file
    // order is found.
    auto it = std::ranges::find(engines, name, &EngineDefinition::name);
    return it == engines.end() ? nullptr : &*it;
}

EngineDefinition* EngineList::find(std::string_view name)
{
    auto it = std::ranges::find(engines, name, &EngineDefinition::name);
    return it == engines.end() ? nullptr : &*it;
}

std::vector<EngineDefinition> EngineList::walked() const
{
    std::vector<EngineDefinition> walked;
    for (const EngineDefinition& engine : engines) {
        // Disabled definitions and definitions with a problem are both left out, and the kept ones
        // are returned as copies.
        if (engine.enabled && engine.usable())
            walked.push_back(engine);
    }
    return walked;
}

std::vector<std::string> EngineList::domainFragments() const
{
    std::vector<std::string> fragments;
    const auto add = [&fragments](std::string fragment) {
        // Empty fragments and repeats are dropped; the linear check suits lists this small.
        if (!fragment.empty() && std::ranges::find(fragments, fragment) == fragments.end())
            fragments.push_back(std::move(fragment));
    };
    for (const EngineDefinition& engine : engines) {
        std::string host = withoutWww(engine.host());
        if (engine.classic()) {
            add(std::move(host));
        } else if (!host.empty()) {
            // "so.com" alone would also drop "also.com".
            add("//" + host);
            add("." + host);
        }
    }
    // These two are added whatever the file defines.
    add("google");
    add("bing.com");
    return fragments;
}

std::string_view enginesTemplate()
{
    // The view points into the static array, so it stays valid for the whole run of the program.
    return {reinterpret_cast<const char*>(kTemplate), sizeof kTemplate};
}

EngineList parseEngines(std::string_view text)
{
    EngineList list;
    // A leading UTF-8 byte order mark would otherwise become part of the first line and spoil its
    // section header.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::unordered_set<std::string> names;
    EngineDefinition* current = nullptr;
    std::string problem; // of the current definition, from its values
    // This finishes the open definition: a value error from setKey wins, and otherwise checked
    // supplies the problem. The shared buffer is then cleared for the next section.
    const auto close = [&] {
        if (!current)
            return;
        if (problem.empty())
            problem = checked(*current);
        current->problem = std::move(problem);
        problem.clear();
        current = nullptr;
    };
    // Every physical line is counted, blank and comment lines included, so the warnings and
    // EngineDefinition::line match the file's own numbering.
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = lineContent(text.substr(0, end));
        // The last line may lack a newline; in that case the rest of the text is consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // The previous definition is closed before the header is validated. Keys after a
            // malformed header are therefore warned as lying outside any section instead of
            // landing in the old one.
            close();
            const std::size_t bracket = line.find(']');
            // For "[abc]" the bracket is at 4, and substr(1, 3) gives abc; anything after ']' is
            // ignored.
            std::string name(trimBlanks(
                line.substr(1, bracket == std::string_view::npos ? line.npos : bracket - 1)));
            if (bracket == std::string_view::npos || name.empty()) {
                list.warnings.push_back(lineText(lineNumber) + "不是 [名称]");
                continue;
            }
            // At the cap the rest of the file is not read at all; definitions already closed keep
            // their state.
            if (list.engines.size() >= kMaxEngines) {
                list.warnings.push_back(lineText(lineNumber) + "搜索引擎过多，其后的定义不用");
                break;
            }
            EngineDefinition& engine = list.engines.emplace_back();
            engine.name = name;
            engine.line = lineNumber;
            current = &engine;
            // A duplicate is still added, but its problem is set before its keys, so this message
            // is the one kept and walked() skips the definition.
            if (!names.insert(name).second)
                problem = "名称与前面的搜索引擎重复";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            list.warnings.push_back(lineText(lineNumber) + "不是 键=值");
            continue;
        }
        if (!current) {
            list.warnings.push_back(lineText(lineNumber) + "不在任何 [名称] 之下");
            continue;
        }
        const std::string_view key = trimBlanks(line.substr(0, equals));
        const std::string_view value = trimBlanks(line.substr(equals + 1));
        // Keys are applied in file order, so a key repeated within a section overrides its earlier
        // value.
        if (!setKey(*current, key, value, problem))
            list.warnings.push_back(lineText(lineNumber) + "未知的键 " + std::string(key));
    }
    // The last section has no following header to close it, so it is closed here.
    close();
    return list;
}

std::vector<EngineDefinition> classicEngines(const EngineHosts& hosts)
{
    // The template is parsed afresh on every call, independent of any engines.ini on disk.
    EngineList list = parseEngines(enginesTemplate());
    std::vector<EngineDefinition> engines;
    // Engines are taken in kEngines order; one whose classic name is absent from the template is
    // skipped.
    for (Engine engine : kEngines) {
        const EngineDefinition* classic = list.find(EngineHosts::classicName(engine));
        if (!classic)
            continue;
        EngineDefinition walked = *classic;
        // The engine is forced on whatever the template's 启用 says, and its address is pointed at
        // the host that hosts names.
        walked.enabled = true;
        walked.address = withHost(walked.address, hosts.host(engine));
        engines.push_back(std::move(walked));
    }
    return engines;
}

void applyLegacyHosts(EngineList& engines, const IniFile& sysIni)
{
    for (Engine engine : kEngines) {
        const std::string host = sysIni.value(EngineHosts::kSection, EngineHosts::key(engine));
        EngineDefinition* classic = engines.find(EngineHosts::classicName(engine));
        // An unset sys.ini key or an absent definition leaves the address as the file wrote it.
        if (host.empty() || !classic)
            continue;
        classic->address = withHost(classic->address, host);
        // The definition is re-checked only when it had no problem, since the new host may make
        // the address invalid; an existing problem is kept.
        if (classic->problem.empty())
            classic->problem = checked(*classic);
    }
}

EngineList loadEngines(const ProgramDir& dir, const IniFile& sysIni)
{
    const std::filesystem::path path = dir.file(kEnginesFileName);
    std::error_code ec;
    std::string failure;
    std::optional<std::string> bytes;
    // Creation is tried only when nothing is at the path. A dangling symlink counts as present, so
    // it is not replaced, and the read below reports the failure.
    if (!std::filesystem::exists(path, ec) && !std::filesystem::is_symlink(path, ec)) {
        const std::string_view shipped = enginesTemplate();
        // The callback writes the template to the path it is given and reports success only when
        // fwrite wrote every byte and fclose also succeeded.
        createFileOnce(
            path,
            [&](const std::filesystem::path& temporary) {
                std::FILE* file = std::fopen(temporary.c_str(), "wb");
                bool written =
                    file && std::fwrite(shipped.data(), 1, shipped.size(), file) == shipped.size();
                written = file && std::fclose(file) == 0 && written;
                if (!written)
                    failure = "无法写入 " + temporary.string();
                return written;
            },
            ec);
        // A creation error replaces any message from the callback and also skips the read below.
        if (ec)
            failure = "无法建立 " + path.string() + "：" + ec.message();
    }
    if (failure.empty())
        bytes = readEnginesFile(path, failure);
    EngineList list;
    if (bytes) {
        // The file is UTF-8; one saved in the old ANSI code page still reads.
        list = parseEngines(isValidUtf8(*bytes) ? *bytes : decodeText(*bytes));
    } else {
        // Any failure to create or read the file falls back to the built-in definitions and puts
        // the reason first among the warnings.
        list = parseEngines(enginesTemplate());
        list.warnings.insert(list.warnings.begin(), failure + "；使用内置的搜索引擎定义");
    }
    // The legacy hosts apply to the template fallback as well.
    applyLegacyHosts(list, sysIni);
    return list;
}

std::string resetEngines(const ProgramDir& dir)
{
    const std::filesystem::path path = dir.file(kEnginesFileName);
    std::error_code ec;
    // The backup is made only when a file exists. If the copy fails, the function returns before
    // anything is overwritten.
    if (std::filesystem::exists(path, ec)) {
        std::filesystem::path backup = path;
        backup += ".bak";
        std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        if (ec)
            return "无法保存 " + backup.string() + "：" + ec.message();
    }
    if (!writeFileAtomically(path, enginesTemplate()))
        return "无法写入 " + path.string();
    return {};
}

std::string setEngineEnabled(const ProgramDir& dir, std::string_view name, bool enabled)
{
    const std::filesystem::path path = dir.file(kEnginesFileName);
    std::string failure;
    // The edit works on the raw bytes rather than a parsed list, so comments, order and spacing
    // survive it.
    std::optional<std::string> bytes = readEnginesFile(path, failure);
    if (!bytes)
        return failure;
    std::string& text = *bytes;
    // Lines as they are, line ends included, so that everything else stays byte for byte.
    std::size_t at = 0;
    // This is set at the first section whose name matches; a missing 启用 line is inserted at this
    // offset.
    std::size_t insertAt = std::string::npos; // just after the section's header line
    bool inSection = false;
    const std::string value = enabled ? "1" : "0";
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string_view content = lineContent(std::string_view(text).substr(at, next - at));
        if (content.starts_with('[')) {
            // Meeting another header after the matching section means the section has no 启用 line,
            // so the scan stops and insertion follows.
            if (inSection)
                break;
            const std::size_t bracket = content.find(']');
            // Because of the insertAt test, only the first section of that name counts; a later
            // duplicate is never edited.
            inSection = bracket != std::string_view::npos &&
                        trimBlanks(content.substr(1, bracket - 1)) == name &&
                        insertAt == std::string::npos;
            if (inSection)
                insertAt = next;
        } else if (inSection && !content.starts_with(';') && !content.starts_with('#')) {
            // Comment lines in the section are skipped, so a commented-out 启用 is never edited.
            const std::size_t equals = content.find('=');
            if (equals != std::string_view::npos &&
                trimBlanks(content.substr(0, equals)) == "启用") {
                // Replace the value and keep the line's own end.
                const std::size_t valueAt =
                    static_cast<std::size_t>(content.data() - text.data()) + equals + 1;
                // content is a view into text, so its offset locates the line. The value runs from
                // just after '=' to the end of the trimmed content, which keeps trailing blanks
                // and the line end.
                const std::size_t valueEnd =
                    static_cast<std::size_t>(content.data() - text.data()) + content.size();
                // For example, "启用 = 0" becomes "启用 =1" when enabling.
                text.replace(valueAt, valueEnd - valueAt, value);
                return writeFileAtomically(path, text) ? std::string()
                                                       : "无法写入 " + path.string();
            }
        }
        at = next;
    }
    // No header with that name was found, so nothing is written.
    if (insertAt == std::string::npos)
        return std::string("engines.ini 中没有搜索引擎 ") + std::string(name);
    // New lines follow the file's own style: CR LF if any line already uses it, otherwise LF.
    const std::string lineEnd = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // When the header is the file's last line and lacks a newline, one is added first so that the
    // new line does not join the header.
    if (insertAt == text.size() && !text.empty() && text.back() != '\n')
        text += lineEnd;
    // The new 启用 line goes directly under the header, ahead of the section's other keys.
    text.insert(std::min(insertAt, text.size()), "启用=" + value + lineEnd);
    return writeFileAtomically(path, text) ? std::string() : "无法写入 " + path.string();
}

} // namespace qorvane
