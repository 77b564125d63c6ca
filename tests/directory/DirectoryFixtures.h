#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/TextFile.h"
#include "directory/DirectoryTiming.h"
#include "support/LocalHttpServer.h"
#include "support/WaitUntil.h"

namespace qorvane::test {

/// A GB18030 fixture page of tests/data/directory, with its placeholders ("{HOST}", "{H1}"…)
/// replaced; the placeholders are ASCII and stand only in links.
inline std::string directoryPage(const std::string& name,
                                 const std::vector<std::pair<std::string, std::string>>& with = {})
{
    auto bytes = readFileBytes(std::string(QORVANE_TEST_DATA) + "/directory/" + name);
    EXPECT_TRUE(bytes) << name;
    std::string page = bytes.value_or("");
    for (const auto& [from, to] : with) {
        for (std::size_t at = page.find(from); at != std::string::npos;
             at = page.find(from, at + to.size()))
            page.replace(at, from.size(), to);
    }
    return page;
}

/// The Alibaba search on `server`: its first result page lists three companies of `server`,
/// later pages none; the first company's contact page answers. The other two are the caller's.
inline void serveAlibabaSearch(LocalHttpServer& server)
{
    server.get("/search/company_search.htm", [&server](const httplib::Request& req,
                                                       httplib::Response& res) {
        res.set_content(req.has_param("beginPage")
                            ? directoryPage("empty-results.html")
                            : directoryPage("alibaba-results.html", {{"{HOST}", server.host()}}),
                        "text/html");
    });
    server.page("/athena/contact/shop1.html", directoryPage("alibaba-athena.html"));
}

/// Every wait of a run shortened, so that a crawl takes a moment.
inline DirectoryTiming quickTiming()
{
    using namespace std::chrono_literals;
    DirectoryTiming t; // fetch bounds as shipped: a loaded machine may be slow to answer
    t.parserSpacing = 1ms;
    t.stopGrace = 1ms;
    t.firstQueueWait = 5ms;
    t.laterQueueWait = 10ms;
    return t;
}

} // namespace qorvane::test
