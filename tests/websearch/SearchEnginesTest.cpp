/*
 * Tests reading and keeping search engine definitions. `classicEngines` builds four fixed
 * definitions from the hosts of an `EngineHosts`, which `EngineHosts::load` reads from sys.ini.
 * `parseEngines` turns engines.ini text into an `EngineList`. It records a `problem` on each
 * broken definition and file-level `warnings` for stray lines. `loadEngines` creates the file from
 * the template on first use, `setEngineEnabled` rewrites one key and `resetEngines` restores the
 * template. `walked()` and `domainFragments()` are what a run uses from the list.
 */
#include "websearch/SearchEngines.h"

#include <gtest/gtest.h>

#include "base/TextFile.h"
#include "support/TempDir.h"
#include "websearch/EngineHosts.h"

namespace qorvane {
namespace {

// Collects the names in order so that whole lists can be compared in one assertion.
std::vector<std::string> names(const std::vector<EngineDefinition>& engines)
{
    std::vector<std::string> out;
    for (const EngineDefinition& engine : engines)
        out.push_back(engine.name);
    return out;
}

TEST(SearchEngines, ClassicRequestUrlsOfTheFourEngines)
{
    EngineHosts hosts;
    // One host for every engine, so the expected URLs differ only in path and query.
    for (Engine engine : kEngines)
        hosts.setHost(engine, "h");
    // `classic` is indexed below by casting `Engine` to `size_t`, so the returned order must
    // follow the enum.
    const std::vector<EngineDefinition> classic = classicEngines(hosts);
    ASSERT_EQ(classic.size(), 4u);
    struct Case {
        Engine engine;
        int page;
        const char* url;
    };
    // "上海 业主": UTF-8 for Baidu and Yahoo, GBK for the engines whose form sends GBK.
    const Case cases[] = {
        {Engine::Baidu, 1, "http://h/s?wd=%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB&pn=0&usm=4"},
        {Engine::Baidu, 3, "http://h/s?wd=%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB&pn=20&usm=4"},
        {Engine::Yahoo, 1, "http://h/s?p=%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB&v=web&b=0"},
        {Engine::Yahoo, 500, "http://h/s?p=%E4%B8%8A%E6%B5%B7%20%E4%B8%9A%E4%B8%BB&v=web&b=4990"},
        {Engine::Soso, 1,
         "http://h/q?w=%C9%CF%BA%A3%20%D2%B5%D6%F7&lr=&sc=web&ch=w.p&num=10&gid=&cin=&site=&sf=&sd="
         "&pg=0"},
        {Engine::Soso, 12,
         "http://h/q?w=%C9%CF%BA%A3%20%D2%B5%D6%F7&lr=&sc=web&ch=w.p&num=10&gid=&cin=&site=&sf=&sd="
         "&pg=11"},
        {Engine::Sogou, 1,
         "http://h/web?sogou_submit=%CB%D1%B9%B7%CB%D1%CB%F7&query=%C9%CF%BA%A3%20%D2%B5%D6%F7"
         "&page=1"},
        {Engine::Sogou, 7,
         "http://h/web?sogou_submit=%CB%D1%B9%B7%CB%D1%CB%F7&query=%C9%CF%BA%A3%20%D2%B5%D6%F7"
         "&page=7"},
    };
    // Each engine maps the 1-based page differently. `Engine::Baidu` and `Engine::Yahoo` send
    // (page − 1) × 10: page 3 gives 20 and page 500 gives 4990. `Engine::Soso` sends page − 1, so
    // 12 gives 11, and `Engine::Sogou` sends the page as is.
    for (const auto& c : cases) {
        const EngineDefinition& engine = classic[static_cast<std::size_t>(c.engine)];
        EXPECT_EQ(engine.requestUrl("上海 业主", c.page), c.url);
        EXPECT_TRUE(engine.enabled && engine.classic() && engine.usable());
        EXPECT_EQ(engine.maxPages, 500);
        EXPECT_EQ(engine.intervalSeconds, 0); // result pages come without a wait
    }
    // A host with a port goes into the URL unchanged. The "&" in the keyword becomes %26 so it
    // cannot start a new parameter, and page 2 gives pn=10.
    hosts.setHost(Engine::Baidu, "127.0.0.1:8080");
    EXPECT_EQ(classicEngines(hosts)[0].requestUrl("a&b", 2),
              "http://127.0.0.1:8080/s?wd=a%26b&pn=10&usm=4");
}

TEST(SearchEngines, HostsOfSysIniWithThePublicHostsAsFallback)
{
    test::TempDir dir;
    // An empty value falls back to the built-in host, just as a missing key does.
    auto ini = dir.write("sys.ini", "[搜索引擎]\r\n百度=127.0.0.1:8080\r\n搜狗=\r\n");
    EngineHosts hosts = EngineHosts::load(ini);
    EXPECT_EQ(hosts.host(Engine::Baidu), "127.0.0.1:8080");
    EXPECT_EQ(hosts.host(Engine::Yahoo), "www.yahoo.cn");
    EXPECT_EQ(hosts.host(Engine::Sogou), "www.sogou.com");
    EXPECT_EQ((EngineList{classicEngines(hosts), {}}.domainFragments()),
              (std::vector<std::string>{"127.0.0.1:8080", "yahoo.cn", "soso.com", "sogou.com",
                                        "google", "bing.com"}));

    // The classic definitions of engines.ini take those hosts, and only they do.
    EngineList engines = parseEngines(enginesTemplate());
    // `applyLegacyHosts` touches only the classic definitions. The classic one takes the sys.ini
    // host while today's same-named engine keeps its own. An empty sys.ini value leaves the
    // classic one on its default.
    applyLegacyHosts(engines, IniFile::load(ini));
    EXPECT_EQ(engines.find("百度（经典）")->requestUrl("x", 1),
              "http://127.0.0.1:8080/s?wd=x&pn=0&usm=4");
    EXPECT_EQ(engines.find("搜狗（经典）")->host(), "www.sogou.com");
    EXPECT_EQ(engines.find("百度")->host(), "www.baidu.com");
}

TEST(SearchEngines, TheShippedFileHoldsTodaysEnginesOnAndThoseOf2012Off)
{
    const EngineList engines = parseEngines(enginesTemplate());
    // The shipped template must parse with no warnings.
    EXPECT_TRUE(engines.warnings.empty());
    EXPECT_EQ(names(engines.engines),
              (std::vector<std::string>{"百度", "必应", "360搜索", "搜狗", "百度（经典）", "雅虎",
                                        "搜搜", "搜狗（经典）"}));
    // All eight definitions are kept, but `walked()` returns only the enabled ones, so the classic
    // four stay listed yet are never run.
    EXPECT_EQ(names(engines.walked()),
              (std::vector<std::string>{"百度", "必应", "360搜索", "搜狗"}));
    for (const EngineDefinition& engine : engines.engines) {
        EXPECT_TRUE(engine.usable()) << engine.name << ": " << engine.problem;
        const bool today = engine.enabled;
        // The template's rule is that an engine is enabled exactly when it is not classic. Only
        // enabled engines use https and only they have verification markers.
        EXPECT_EQ(today, !engine.classic()) << engine.name;
        EXPECT_EQ(engine.address.starts_with("https://"), today) << engine.name;
        EXPECT_EQ(engine.verification.empty(), !today) << engine.name;
    }
    const EngineDefinition& baidu = *engines.find("百度");
    // The page maps as in the classic form (page 3 gives pn=20), with the keyword sent as UTF-8.
    EXPECT_EQ(baidu.requestUrl("装修", 3),
              "https://www.baidu.com/s?wd=%E8%A3%85%E4%BF%AE&pn=20&ie=utf-8");
    EXPECT_EQ(baidu.verification, (std::vector<std::string>{"wappass.baidu.com", "百度安全验证"}));
    // This engine counts from 1: page 2 gives (2 − 1) × 10 + 1 = 11.
    EXPECT_EQ(engines.find("必应")->requestUrl("a", 2), "https://cn.bing.com/search?q=a&first=11");
    EXPECT_EQ(engines.find("搜狗")->verification, std::vector<std::string>{"/antispider"});
    EXPECT_EQ(engines.find("360搜索")->host(), "www.so.com");
    // Classic hosts as they always were; today's marked off, so that "so.com" spares also.com.
    EXPECT_EQ(
        engines.domainFragments(),
        (std::vector<std::string>{"//baidu.com", ".baidu.com", "//cn.bing.com", ".cn.bing.com",
                                  "//so.com", ".so.com", "//sogou.com", ".sogou.com", "baidu.com",
                                  "yahoo.cn", "soso.com", "sogou.com", "google", "bing.com"}));
}

TEST(SearchEngines, EachDefinitionIsCheckedAndABrokenOneSaysWhy)
{
    // The text mixes CRLF and LF endings, two comment styles, a key before any section and spaces
    // around "=". It also has a full-width comma in 页值, an unknown key, a repeated [好] and a
    // padded section name, so each case tests one parse rule.
    const std::string text = "; a comment\n"
                             "# another\n"
                             "stray=1\n"
                             "[好]\r\n"
                             "地址 = http://e.test/s?k={关键词}&p={页值}\r\n"
                             "编码=gbk\n"
                             "页值=1，5\n"
                             "最多页数=3\n"
                             "结果=//a/@href\n"
                             "验证= v1 ; ;v2\n"
                             "暂停分钟=0\n"
                             "间隔秒=0\n"
                             "颜色=红\n"
                             "[无关键词]\n地址=http://e.test/s?p={页值}\n"
                             "[非网址]\n地址=ftp://e.test/{关键词}\n"
                             "[坏XPath]\n地址=http://e.test/{关键词}\n结果=//a[\n"
                             "[坏页值]\n地址=http://e.test/{关键词}\n页值=10\n"
                             "[坏启用]\n地址=http://e.test/{关键词}\n启用=是\n"
                             "[坏编码]\n地址=http://e.test/{关键词}\n编码=BIG5\n"
                             "[坏页数]\n地址=http://e.test/{关键词}\n最多页数=0\n"
                             "[好]\n地址=http://e.test/{关键词}\n"
                             "[ 空 ]\n"
                             "not a line\n"
                             "[]\n";
    // Broken definitions are still kept: one good and nine broken make ten. "[]" adds no entry,
    // only a warning.
    const EngineList engines = parseEngines(text);
    ASSERT_EQ(engines.engines.size(), 10u);
    const EngineDefinition& good = engines.engines[0];
    EXPECT_TRUE(good.usable()) << good.problem;
    // `line` is the 1-based line of the section header, and comment lines count.
    EXPECT_EQ(good.line, 4);
    // 页值 "1，5" reads as start 1, step 5, so page 3 gives 1 + (3 − 1) × 5 = 11. The GBK setting
    // encodes the keyword in that code page.
    EXPECT_EQ(good.requestUrl("上海", 3), "http://e.test/s?k=%C9%CF%BA%A3&p=11");
    EXPECT_EQ(good.maxPages, 3);
    // 验证 is split on ";", each piece is trimmed and empty pieces are dropped.
    EXPECT_EQ(good.verification, (std::vector<std::string>{"v1", "v2"}));
    EXPECT_EQ(good.pauseMinutes, 0);
    EXPECT_EQ(good.intervalSeconds, 0);
    const std::pair<const char*, const char*> broken[] = {
        {"无关键词", "地址中没有 {关键词}"},
        {"非网址", "地址须以 http:// 或 https:// 开头"},
        {"坏XPath", "结果不是有效的 XPath 表达式"},
        {"坏页值", "页值须为两个整数"},
        {"坏启用", "启用须为 1 或 0"},
        {"坏编码", "编码须为 UTF-8 或 GBK"},
        {"坏页数", "最多页数须为 1 到 1000 的整数"},
        {"好", "名称与前面的搜索引擎重复"},
        {"空", "没有地址"},
    };
    for (std::size_t i = 0; i < std::size(broken); ++i) {
        // Broken definitions follow the good one in file order, hence `i + 1`. The second [好]
        // reports a duplicate instead of replacing the first, and "[ 空 ]" is trimmed to 空.
        const EngineDefinition& engine = engines.engines[i + 1];
        EXPECT_EQ(engine.name, broken[i].first);
        EXPECT_NE(engine.problem.find(broken[i].second), std::string::npos)
            << engine.name << ": " << engine.problem;
    }
    EXPECT_EQ(names(engines.walked()), std::vector<std::string>{"好"});
    // The unknown key 颜色 is only a warning: `good` above is still usable. Line numbers are 1-based
    // and count every line of the text.
    EXPECT_EQ(engines.warnings,
              (std::vector<std::string>{"第 3 行：不在任何 [名称] 之下", "第 13 行：未知的键 颜色",
                                        "第 36 行：不是 键=值", "第 37 行：不是 [名称]"}));
}

TEST(SearchEngines, TheFileIsMadeOnceAndThenOnlyTheUsersAndTheCheckBoxes)
{
    test::TempDir dir;
    const ProgramDir folder(dir.path());
    const std::filesystem::path file = folder.file(kEnginesFileName);

    // Made from the template on first use.
    EngineList engines = loadEngines(folder, IniFile());
    EXPECT_EQ(readFileBytes(file), std::string(enginesTemplate()));
    EXPECT_EQ(engines.engines.size(), 8u);

    // The user's file stands, deletions included.
    const std::string mine = "# mine\r\n[我的]\r\n地址=http://e.test/?q={关键词}\r\n启用=1\r\n"
                             "[另一个]\r\n地址=http://f.test/?q={关键词}\r\n";
    dir.write(kEnginesFileName, mine);
    // An existing file is neither rewritten nor merged with the template, so entries the user
    // deleted stay gone.
    engines = loadEngines(folder, IniFile());
    EXPECT_EQ(names(engines.engines), (std::vector<std::string>{"我的", "另一个"}));
    EXPECT_EQ(readFileBytes(file), mine);

    // A check box changes its line and nothing else; a definition without 启用 gets one.
    EXPECT_EQ(setEngineEnabled(folder, "我的", false), "");
    EXPECT_EQ(setEngineEnabled(folder, "另一个", false), "");
    EXPECT_EQ(readFileBytes(file),
              "# mine\r\n[我的]\r\n地址=http://e.test/?q={关键词}\r\n启用=0\r\n"
              "[另一个]\r\n启用=0\r\n地址=http://f.test/?q={关键词}\r\n");
    EXPECT_TRUE(loadEngines(folder, IniFile()).walked().empty());
    // An unknown name gives a non-empty message rather than adding a section.
    EXPECT_NE(setEngineEnabled(folder, "没有的", true), "");

    // --reset writes the template again and keeps the old file.
    const std::string before = *readFileBytes(file);
    // The old contents are copied to engines.ini.bak before the template is written.
    EXPECT_EQ(resetEngines(folder), "");
    EXPECT_EQ(readFileBytes(file), std::string(enginesTemplate()));
    EXPECT_EQ(readFileBytes(dir.path() / "engines.ini.bak"), before);
}

TEST(SearchEngines, AFileThatCannotBeReadLeavesTheTemplatesEnginesAndSaysWhy)
{
    test::TempDir dir;
    // A directory in the file's place can't be read. The template's eight engines are used, and
    // the first warning says why.
    std::filesystem::create_directory(dir.path() / kEnginesFileName);
    const EngineList engines = loadEngines(ProgramDir(dir.path()), IniFile());
    EXPECT_EQ(engines.engines.size(), 8u);
    ASSERT_FALSE(engines.warnings.empty());
    EXPECT_NE(engines.warnings.front().find("不是普通文件"), std::string::npos);

    // An old ANSI file still reads.
    test::TempDir ansi;
    // These bytes are in the legacy code page rather than UTF-8, and the section name and keys
    // still decode.
    ansi.write(kEnginesFileName,
               "[\xB0\xD9\xB6\xC8]\n\xB5\xD8\xD6\xB7=http://e.test/{\xB9\xD8\xBC\xFC\xB4\xCA}\n");
    const EngineList old = loadEngines(ProgramDir(ansi.path()), IniFile());
    EXPECT_EQ(names(old.walked()), std::vector<std::string>{"百度"});
}

} // namespace
} // namespace qorvane
