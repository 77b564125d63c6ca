/*
 * Checks that both the directory search and the count fetched for a new task send their HTTP
 * requests through the proxy named in sys.ini. A loopback server plays the proxy. It answers any
 * target, serving the Alibaba results fixture for search urls and an empty body otherwise. The
 * hosts are .invalid names that cannot resolve, so any request that reaches the server went
 * through the proxy.
 */
#include <gtest/gtest.h>

#include "directory/DirectoryFixtures.h"
#include "directory/DirectoryQuery.h"
#include "directory/DirectorySearch.h"
#include "directory/DirectoryTaskCreator.h"
#include "support/FakePrompts.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::waitUntil;

TEST(DirectoryProxy, TheDirectorysFetchesGoThroughTheProxyOfSysIni)
{
    // The proxy serves the directory's result pages; company pages are empty.
    test::LocalHttpServer proxy;
    // Matches every target, since a proxied request names the full url rather than a path.
    proxy.get("(.*)", [](const httplib::Request& req, httplib::Response& res) {
        const bool results = req.target.find("company_search") != std::string::npos;
        res.set_content(results ? test::directoryPage("alibaba-results.html",
                                                      {{"{HOST}", "dir.example.invalid"}})
                                : std::string(),
                        "text/html");
    });
    proxy.start();
    test::TempDir dir;
    dir.write("sys.ini", "[搜索引擎]\r\n代理=http://" + proxy.host() + "\r\n");
    const DirectoryHosts hosts("dir.example.invalid", "hc.example.invalid", "dir.example.invalid");
    DirectorySearch search(ProgramDir(dir.path()), hosts, test::quickTiming());
    DirectoryQueryInput in;
    in.keyword = "机械";
    in.year = 2012;
    DirectoryTask task;
    task.name = "机械";
    task.keyword = "机械";
    task.collect = "3";
    task.url = buildDirectoryQuery(in, hosts);
    search.addTask(task);

    test::FakePrompts fakes;
    ASSERT_TRUE(search.start(0, fakes.messages));
    // The crawler's result page and a record parser's company page.
    ASSERT_TRUE(waitUntil([&] {
        const auto asked = proxy.requests();
        return std::find(asked.begin(), asked.end(),
                         "http://dir.example.invalid/athena/contact/shop1.html") != asked.end();
    }));
    // The first request is the result page, sent with its absolute url under the directory host.
    EXPECT_TRUE(proxy.requests().front().starts_with("http://dir.example.invalid/"));
    // Ends the crawl before the count check.
    search.slot(1).stopNow();

    // The task dialog's count of a new task as well.
    const std::string count = "http://count.example.invalid/search?keywords=x";
    PendingDirectoryTask pending{"新", "机械", count, DirectorySite::Alibaba,
                                 CrawlSettings::load(dir.file("sys.ini"))};
    // The count request is found among the proxy's requests by its exact url.
    DirectoryTaskCreator::fetchCount(pending, {});
    ASSERT_TRUE(waitUntil([&] {
        const auto asked = proxy.requests();
        return std::find(asked.begin(), asked.end(), count) != asked.end();
    }));
}

} // namespace
} // namespace qorvane
