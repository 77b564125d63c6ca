/*
 * Runs keyword searches through a task slot against fake engines on loopback and checks each
 * engine's walk: paging until a page repeats the last one's results, following redirects and
 * refresh pages to the result pages, resting an engine that answers with verification and stopping
 * it after three in a row, sending GBK keywords to a GBK engine, and reporting an unreachable
 * engine. The fixture serves the result site, a working engine, a guarded engine and one kept
 * disabled.
 */
#include <algorithm>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "support/LocalHttpServer.h"
#include "support/WaitUntil.h"
#include "websearch/QuickCrawl.h"
#include "websearch/TaskSlot.h"

namespace qorvane {
namespace {

using namespace std::chrono_literals;
using test::Found;
using test::found;
using test::LocalHttpServer;
using test::waitUntil;

/// The loopback crawl's waits, the pages left to each engine's own bound.
CrawlTiming quick()
{
    CrawlTiming timing = test::quickCrawl();
    // quickCrawl's bound of 2 result pages is lifted to 1000 so that each fake engine's own end,
    // not this bound, stops the walk.
    timing.resultPages = 1000;
    return timing;
}

std::size_t count(const LocalHttpServer& server, std::string_view prefix)
{
    auto all = server.requests();
    // Counts recorded requests whose path and query start with prefix, so "/search" counts every
    // result page asked for.
    return static_cast<std::size_t>(
        std::ranges::count_if(all, [&](const std::string& r) { return r.starts_with(prefix); }));
}

/// Fake engines on loopback, shaped as today's are: result pages whose results are the engine's
/// own redirect links, beside an ad and paging; past the last page the last results again.
class EngineWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 6; ++i)
            site.page("/p" + std::to_string(i) + ".html",
                      "tel " + std::to_string(13800000000LL + i));
        site.page("/ad.html", "13999999999");
        site.start();

        engine.get("/search", [this](const httplib::Request& req, httplib::Response& res) {
            // Pages past 3 are served as page 3, so p=4 repeats page 3's results, which is how the
            // walk finds the end.
            const int page = std::min(std::stoi(req.get_param_value("p")), 3);
            std::string body =
                "<div class=\"ad\"><a href=\"" + site.url("/ad.html") + "\">ad</a></div>";
            // Page n links results 2n−1 and 2n: page 2 gives /p3.html and /p4.html.
            for (int i = 2 * page - 1; i <= 2 * page; ++i) {
                // One of them leads on through a refresh page, as Sogou's do; the others redirect.
                const std::string way = i == 4 ? "/refresh?to=" : "/go?to=";
                body += "<div class=\"r\"><a href=\"" + way + "/p" + std::to_string(i) +
                        ".html\">r</a></div>";
            }
            // Every page, the clamped ones too, links onward to the next, so only the repeat can
            // end the walk.
            body += "<a href=\"/search?p=" + std::to_string(page + 1) + "\">下一页</a>";
            res.set_content(body, "text/html");
        });
        engine.get("/go", [this](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(site.url(req.get_param_value("to")));
        });
        engine.get("/refresh", [this](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<meta http-equiv=\"refresh\" content=\"0;URL='" +
                                site.url(req.get_param_value("to")) + "'\">",
                            "text/html");
        });
        engine.start();

        guarded.get("/search", [](const httplib::Request&, httplib::Response& res) {
            // Every search here is redirected to the verification page, so the guarded engine
            // never yields results.
            res.set_redirect("/verify?from=search");
        });
        guarded.page("/verify", "<title>安全验证</title>请完成验证");
        guarded.start();
        // Would give a result if asked; it only shows that a disabled engine is never asked.
        unused.get("/search", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<div class=\"r\"><a href=\"/x\">x</a></div>", "text/html");
        });
        unused.start();
    }

    EngineDefinition fake(const std::string& name, const LocalHttpServer& server,
                          std::string extra = {}) const
    {
        // With 页值=1,1 the requests ask p=1, 2, 3 and so on, as the counts below show; 间隔秒=0
        // removes the pause between pages, and extra adds keys per test.
        const std::string text = "[" + name +
                                 "]\n地址=" + server.url("/search?q={关键词}&p={页值}") +
                                 "\n页值=1,1\n结果=//div[@class=\"r\"]/a/@href\n验证=/verify\n"
                                 "暂停分钟=10\n间隔秒=0\n" +
                                 extra;
        EngineList list = parseEngines(text);
        // Checks the text parses into a usable definition, printing its problem if not; at(0)
        // throws if nothing was parsed.
        EXPECT_TRUE(list.engines.at(0).usable()) << list.engines[0].problem;
        return list.engines.at(0);
    }

    static SearchTask general(const std::string& keywords)
    {
        return {"通用", "3", keywords, SearchTask::kKeywordSearch, "", "", "2"};
    }

    static EngineLine line(const TaskSlot& slot, const std::string& name)
    {
        for (const EngineLine& l : slot.report().engines) {
            if (l.name == name)
                return l;
        }
        ADD_FAILURE() << "no line for " << name;
        return {};
    }

    LocalHttpServer site;
    LocalHttpServer engine;
    LocalHttpServer guarded;
    LocalHttpServer unused;
};

TEST_F(EngineWalkTest, TheWalkEndsWithTheResultsAndRowsHaveTheAddressAfterRedirects)
{
    TaskSlot slot(1, quick());
    // The disabled engine is listed but gets neither requests nor a report line.
    EngineList engines{{fake("假", engine), fake("关", unused, "启用=0\n")}, {}};
    slot.start(general("上海\r\n"), engines);
    ASSERT_TRUE(waitUntil([&] { return slot.status() == SlotStatus::Finished; }));

    // Pages 1 to 3 hold results; page 4 repeats page 3's: the end. Page 5 is never asked for.
    EXPECT_EQ(count(engine, "/search"), 4u);
    // Each of pages 1 to 4 was asked once, and the CR LF after the keyword is not part of q.
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(count(engine, "/search?q=%E4%B8%8A%E6%B5%B7&p=" + std::to_string(p)), 1u) << p;
    Found expected;
    for (int i = 1; i <= 6; ++i)
        expected.emplace(std::to_string(13800000000LL + i),
                         site.url("/p" + std::to_string(i) + ".html"));
    // Rows carry the site address reached after the /go redirects and the /refresh page, not the
    // engine's links.
    EXPECT_EQ(found(slot), expected); // the ad and the paging were not results
    EXPECT_EQ(count(site, "/ad.html"), 0u);
    EXPECT_EQ(unused.requestCount(), 0u); // a disabled engine is never asked

    const EngineLine walked = line(slot, "假");
    // 4 pages walked, the last being the repeat, and 6 addresses, two from each of pages 1 to 3.
    EXPECT_EQ(walked.pages, 4u);
    EXPECT_EQ(walked.addresses, 6u);
    EXPECT_EQ(engineStateText(walked), "已到结果末页");
    EXPECT_EQ(slot.report().engines.size(), 1u);
    EXPECT_FALSE(slot.report().nothingReached());
}

TEST_F(EngineWalkTest, AVerifyingEngineRestsAndIsLeftAloneWhileTheOthersGoOn)
{
    TaskSlot slot(2, quick());
    slot.start(general("上海\r\n"), EngineList{{fake("守", guarded), fake("假", engine)}, {}});
    // Waits first for the other engine's six numbers, then for the guarded engine to be resting.
    ASSERT_TRUE(waitUntil([&] { return found(slot).size() == 6u; }));
    ASSERT_TRUE(waitUntil([&] { return line(slot, "守").state == EngineState::Resting; }));
    EXPECT_TRUE(engineStateText(line(slot, "守")).starts_with("需要验证，暂停至 "));
    const std::size_t asked = guarded.requestCount();
    EXPECT_EQ(asked, 2u); // the result page, and where it sent the fetch
    // With 暂停分钟=10 the rest outlasts this sleep, so no further request may arrive.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(guarded.requestCount(), asked);
    // The resting engine's walk is not done: the run waits for it instead of ending.
    EXPECT_EQ(slot.status(), SlotStatus::Searching);
    EXPECT_EQ(engineStateText(line(slot, "假")), "已到结果末页");
    slot.stop();
}

TEST_F(EngineWalkTest, ThreeVerificationPagesInARowEndTheEngineForTheRun)
{
    TaskSlot slot(3, quick());
    // Two keywords: once the guarded engine is stopped, the second keyword never reaches it, while
    // the other engine walks both.
    slot.start(general("上海\r\n北京\r\n"),
               EngineList{{fake("守", guarded, "暂停分钟=0\n"), fake("假", engine)}, {}});
    ASSERT_TRUE(waitUntil([&] { return slot.status() == SlotStatus::Finished; }));
    EXPECT_EQ(count(guarded, "/search?q=%E4%B8%8A%E6%B5%B7&p=1"), 3u); // the same page, retried
    EXPECT_EQ(count(guarded, "/search"), 3u);                          // nor the next keyword
    EXPECT_EQ(engineStateText(line(slot, "守")), "已停止：需要验证");
    // Both keywords reach the same six pages, and found() keeps each (number, page) once, so the
    // count stays 6.
    EXPECT_EQ(found(slot).size(), 6u);
}

TEST_F(EngineWalkTest, AGbkEngineGetsTheKeywordsGbkBytes)
{
    TaskSlot slot(4, quick());
    slot.start(general("上海 业主\r\n"), EngineList{{fake("假", engine, "编码=GBK\n")}, {}});
    ASSERT_TRUE(waitUntil([&] { return slot.status() == SlotStatus::Finished; }));
    // 编码=GBK sends the keywords' GBK bytes, with the space encoded as %20.
    EXPECT_EQ(count(engine, "/search?q=%C9%CF%BA%A3%20%D2%B5%D6%F7&p=1"), 1u);
}

TEST_F(EngineWalkTest, AnEngineThatCannotBeReachedSaysSoAndTheRunEnds)
{
    TaskSlot slot(5, quick());
    // Port 1 on loopback is expected to refuse, so page 1 of each keyword fails and nothing
    // further is asked.
    EngineList engines = parseEngines("[断]\n地址=http://127.0.0.1:1/s?q={关键词}&p={页值}\n"
                                      "页值=1,1\n结果=//a/@href\n间隔秒=0\n");
    slot.start(general("上海\r\n北京\r\n"), engines);
    ASSERT_TRUE(waitUntil([&] { return slot.status() == SlotStatus::Finished; }));
    const RunReport report = slot.report();
    ASSERT_EQ(report.engines.size(), 1u);
    EXPECT_EQ(engineStateText(report.engines[0]), "无法连接");
    EXPECT_EQ(report.engines[0].pages, 0u);
    EXPECT_TRUE(report.nothingReached());
    EXPECT_EQ(report.fetches.unreachable, 2u); // page 1 of each keyword, nothing more
    EXPECT_NE(report.unreachableText("").find("无法连接网站"), std::string::npos);

    // No engine to walk: the run has nothing to do.
    TaskSlot none(6, quick());
    // An empty engine list still lets the slot reach Finished, with no rows.
    none.start(general("上海\r\n"), EngineList{});
    ASSERT_TRUE(waitUntil([&] { return none.status() == SlotStatus::Finished; }));
    EXPECT_EQ(none.results().size(), 0u);
}

} // namespace
} // namespace qorvane
