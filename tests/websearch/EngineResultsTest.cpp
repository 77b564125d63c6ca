/*
 * Checks the shipped engine definitions against saved result pages: each result path must select
 * exactly the listed addresses, and the command-line "engines test" must fetch each engine from a
 * loopback fake and report them. It then checks the command's messages for a verification page, an
 * unreachable address, an empty selection and an unknown name, and the plain "engines" listing
 * with its --reset.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "crawl/HtmlXPath.h"
#include "support/LocalHttpServer.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"
#include "websearch/EngineWalk.h"
#include "websearch/SearchEngines.h"

namespace qorvane {
namespace {

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(QORVANE_TEST_DATA) + "/engines/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A result page of each shipped engine, shaped as that engine's pages are today (ads, the
/// engine's own cards, navigation, related searches and paging around the results), and the
/// result addresses its definition must select from it: those and nothing else.
struct Shipped {
    const char* engine;
    const char* page;
    const char* path;    ///< where the engine answers
    const char* address; ///< of the page, which relative results resolve against
    std::vector<std::string> results;
};

const std::vector<Shipped>& shipped()
{
    // Built once and shared by both tests, which index it in the same order as the fakes they
    // start.
    static const std::vector<Shipped> all = {
        {"百度",
         "baidu.html",
         "/s",
         "https://www.baidu.com/s?wd=x",
         {"https://www.baidu.com/link?url=r1Xb0Qa", "https://www.baidu.com/link?url=r2Kp7Yc",
          "https://www.baidu.com/link?url=r3Zq9Wd"}},
        {"必应",
         "bing.html",
         "/search",
         "https://cn.bing.com/search?q=x",
         {"https://www.zx-bing-a.com/shenzhen/",
          "https://www.bing.com/ck/a?!&&p=9f2c&u=a1aHR0cHM6Ly93d3cuengtYmluZy1iLmNvbS8&ntb=1",
          "https://www.zx-bing-c.cn/"}},
        {"360搜索",
         "360.html",
         "/s",
         "https://www.so.com/s?q=x",
         {"https://www.zx360-a.com/sz/", "https://www.so.com/link?m=ewRdYl2",
          "https://www.zx360-c.cn/"}},
        {"搜狗",
         "sogou.html",
         "/web",
         "https://www.sogou.com/web?query=x",
         {"https://www.sogou.com/link?url=hedJjaC291NbWrwHYHKCyPQj",
          "https://www.sogou.com/link?url=DSOYnZeCC_rR7yP", "https://www.zxsg-c.com/direct.html"}},
    };
    return all;
}

TEST(EngineResults, EachShippedDefinitionSelectsExactlyTheResults)
{
    const EngineList engines = parseEngines(enginesTemplate());
    for (const Shipped& s : shipped()) {
        SCOPED_TRACE(s.engine);
        const EngineDefinition* engine = engines.find(s.engine);
        ASSERT_TRUE(engine);
        std::optional<HtmlXPath> results = HtmlXPath::compile(engine->results);
        ASSERT_TRUE(results);
        // The page's own address is given so relative result links resolve against the real engine
        // host, as the expected addresses show.
        const WebPage page{fixture(s.page), s.address};
        EXPECT_EQ(selectResults(page, *results), s.results);
    }
}

TEST(EngineResults, EnginesTestTriesEachShippedDefinitionAgainstItsFake)
{
    // A fake of each engine, and the shipped file with every engine on its fake: the paths
    // and queries stay as shipped.
    std::vector<std::unique_ptr<test::LocalHttpServer>> fakes;
    std::string text(enginesTemplate());
    for (const Shipped& s : shipped()) {
        auto& fake = *fakes.emplace_back(std::make_unique<test::LocalHttpServer>());
        fake.page(s.path, fixture(s.page));
        fake.start();
        const std::string host =
            std::string(s.address).substr(0, std::string_view(s.address).find('/', 8));
        // Each occurrence of that host followed by '/' has the host part replaced by the fake's
        // base address, keeping the '/' and everything after it, so paths and queries stay as
        // shipped; the search restarts from the beginning until none is left.
        for (std::size_t at; (at = text.find(host + "/")) != std::string::npos;)
            text.replace(at, host.size(), fake.url(""));
    }
    test::TempDir dir;
    dir.write(kEnginesFileName, text);

    for (std::size_t i = 0; i < shipped().size(); ++i) {
        const Shipped& s = shipped()[i];
        SCOPED_TRACE(s.engine);
        const auto result =
            test::runCommand({"engines", "test", s.engine, "装修 深圳"}, "", dir.path());
        // Each try must exit 0 and report three selected addresses.
        EXPECT_EQ(result.code, 0) << result.out << result.err;
        const std::string& out = result.out;
        EXPECT_NE(out.find("选出 3 个结果地址"), std::string::npos) << out;
        // Relative results resolve against the fake, where the request went.
        for (std::string address : s.results) {
            if (address.starts_with("https://www.sogou.com"))
                address.replace(0, std::string_view("https://www.sogou.com").size(),
                                fakes[i]->url(""));
            // The trailing newline makes each address match up to a line end, not the start of a
            // longer address.
            EXPECT_NE(out.find(address + "\n"), std::string::npos) << address;
        }
    }
    // fakes[0] is Baidu's fake: it got exactly one request, page 1 with pn=0, so a try fetches
    // only the first page.
    EXPECT_EQ(
        fakes[0]->requests(),
        std::vector<std::string>{"/s?wd=%E8%A3%85%E4%BF%AE%20%E6%B7%B1%E5%9C%B3&pn=0&ie=utf-8"});

    test::LocalHttpServer fake;
    // Answers with the text that [验证] names as its verification marker; [空] fetches the same page
    // without that marker, and its //h3/a/@href selects nothing.
    fake.get("/verify", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<title>百度安全验证</title>", "text/html");
    });
    fake.start();

    // What a user sees when an engine asks for verification, or cannot be reached.
    dir.write(kEnginesFileName, "[验证]\n地址=" + fake.url("/verify?q={关键词}") +
                                    "\n结果=//a/@href\n验证=百度安全验证\n"
                                    "[断开]\n地址=http://127.0.0.1:1/?q={关键词}\n结果=//a/@href\n"
                                    "[空]\n地址=" +
                                    fake.url("/verify?q={关键词}") + "\n结果=//h3/a/@href\n");
    auto verify = test::runCommand({"engines", "test", "验证", "x"}, "", dir.path());
    // Each failed try exits 1 and says why on standard output; for an unknown name the message
    // goes to standard error instead.
    EXPECT_EQ(verify.code, 1);
    EXPECT_NE(verify.out.find("这是验证页"), std::string::npos) << verify.out;
    auto down = test::runCommand({"engines", "test", "断开", "x"}, "", dir.path());
    EXPECT_EQ(down.code, 1);
    EXPECT_NE(down.out.find("无法连接"), std::string::npos) << down.out;
    auto none = test::runCommand({"engines", "test", "空", "x"}, "", dir.path());
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.out.find("没有选出任何地址"), std::string::npos) << none.out;
    auto unknown = test::runCommand({"engines", "test", "没有", "x"}, "", dir.path());
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("没有"), std::string::npos);
}

TEST(EngineResults, EnginesListsTheDefinitionsWithTheirStateAndResetWritesTheTemplate)
{
    test::TempDir dir;
    dir.write(kEnginesFileName, "[甲]\n地址=http://a.test/?q={关键词}\n"
                                "[乙]\n启用=0\n地址=http://b.test/?q={关键词}\n"
                                "[丙]\n地址=http://c.test/\n错键=1\n");
    auto listed = test::runCommand({"engines"}, "", dir.path());
    EXPECT_EQ(listed.code, 0);
    // One line per engine in file order: name, state, then the address or, for a faulty
    // definition, the reason.
    EXPECT_EQ(listed.out, "甲\t启用\thttp://a.test/?q={关键词}\n"
                          "乙\t停用\thttp://b.test/?q={关键词}\n"
                          "丙\t有误\t地址中没有 {关键词}\n");
    EXPECT_NE(listed.err.find("第 8 行：未知的键 错键"), std::string::npos) << listed.err;

    auto reset = test::runCommand({"engines", "--reset"}, "", dir.path());
    EXPECT_EQ(reset.code, 0) << reset.err;
    // "百度" is 6 bytes in UTF-8, so the first 7 bytes are the template's first engine name and its
    // tab.
    EXPECT_EQ(test::runCommand({"engines"}, "", dir.path()).out.substr(0, 7), "百度\t");
    // The replaced file is kept beside it as engines.ini.bak.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "engines.ini.bak"));
    // Without an engine name the command exits 2, apart from the 1 of a failed try.
    EXPECT_EQ(test::runCommand({"engines", "test"}, "", dir.path()).code, 2);
}

} // namespace
} // namespace qorvane
