#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/LocalHttpServer.h"

namespace qorvane::test {

/// A site whose pages link to each other as most sites do, by relative links: plain, "../",
/// with a query, a fragment, an entity, under a <base>, in an <area> and an <iframe>, beside
/// mailto:, javascript:, tel: and fragment-only links, and links that are no links (in a
/// comment, a script, a title). Every page, the start page too, shows numbers, and each lies
/// within two links of the start, so a crawl of depth 3 reaches them all.
class RelativeSite {
public:
    /// Serves the site on `server`, before it starts.
    explicit RelativeSite(LocalHttpServer& server)
        : m_server(server)
    {
        server.page("/site/index.html",
                    "<html><head><title>首页 <a href=\"never.html\"></title></head><body>"
                    "手机 13800000100 电话 13800000101\n"
                    "<a href=\"a.html\">A</a> <A HREF='b.html?x=1&amp;y=2#frag'>B</A>\n"
                    "<a href=mailto:boss@example.com>mail</a> <a href=\"javascript:void(0)\">js</a>"
                    "<a href=\"tel:+86-10-1234\">tel</a> <a href=\"#top\">top</a>\n"
                    "<map><area shape=rect href=\"../top.html\"></map>"
                    "<iframe src=\"frame.html\"></iframe>\n"
                    "<!-- <a href=\"never.html\"> -->"
                    "<script>var s = '<a href=\"never.html\">';</script></body></html>");
        server.page("/site/a.html", "<base href=\"/site/deep/\"> 13800000110 "
                                    "<a href=\"c.html\">c</a> <a href=\"../\">up</a>");
        server.get("/site/b.html", [](const httplib::Request& req, httplib::Response& res) {
            bool decoded = req.get_param_value("x") == "1" && req.get_param_value("y") == "2";
            res.set_content(decoded ? "13800000120" : "13800000129", "text/html");
        });
        server.page("/top.html", "13800000130 <a href=\"site/e.html?from=top\">e</a>");
        server.page("/site/frame.html", "<p>13800000140</p>");
        server.page("/site/deep/c.html", "13800000150");
        server.get("/site/e.html", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("from") == "top" ? "13800000160" : "13800000169",
                            "text/html");
        });
        server.page("/site/never.html", "13800000199");
    }

    std::string start() const { return m_server.url("/site/index.html"); }

    /// The numbers of every page a crawl searches, under the address it queues the page by.
    std::map<std::string, std::multiset<std::string>> pages() const
    {
        return {
            {start(), {"13800000100", "13800000101"}},
            {m_server.url("/site/a.html"), {"13800000110"}},
            {m_server.url("/site/b.html?x=1&y=2"), {"13800000120"}},
            {m_server.url("/top.html"), {"13800000130"}},
            {m_server.url("/site/frame.html"), {"13800000140"}},
            {m_server.url("/site/deep/c.html"), {"13800000150"}},
            {m_server.url("/site/e.html?from=top"), {"13800000160"}},
        };
    }

private:
    const LocalHttpServer& m_server;
};

/// Checks that `rows` (number, page) hold the numbers of every page of `pages` once for each
/// time the page was searched, at least once, and nothing from any other page.
inline void
expectEveryPageOncePerFetch(const std::vector<std::pair<std::string, std::string>>& rows,
                            const std::map<std::string, std::multiset<std::string>>& pages)
{
    std::map<std::string, std::multiset<std::string>> found;
    for (const auto& [number, page] : rows)
        found[page].insert(number);
    for (const auto& [page, numbers] : pages) {
        auto at = found.find(page);
        if (at == found.end()) {
            ADD_FAILURE() << "no numbers from " << page;
            continue;
        }
        std::multiset<std::string> expected;
        for (std::size_t fetch = 0; fetch < at->second.size() / numbers.size(); ++fetch)
            expected.insert(numbers.begin(), numbers.end());
        EXPECT_EQ(at->second, expected) << page;
    }
    for (const auto& [page, numbers] : found)
        EXPECT_TRUE(pages.contains(page)) << "numbers from " << page;
}

} // namespace qorvane::test
