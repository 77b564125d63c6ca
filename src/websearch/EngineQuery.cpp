/*
 * Builds the address of one result page for an engine; each engine counts its pages in its own
 * way.
 */
#include "websearch/EngineQuery.h"

#include "base/Encoding.h"
#include "websearch/WebText.h"

namespace qorvane {

std::string engineRequestUrl(Engine engine, const std::string& host, std::string_view keyword,
                             int page)
{
    const std::string base = "http://" + host;
    switch (engine) {
    case Engine::Baidu:
        // Baidu and Yahoo take a result offset of ten per page: page 3 gives (3-1)*10 = 20.
        return base + "/s?wd=" + percentEncode(keyword) + "&pn=" + std::to_string((page - 1) * 10) +
               "&usm=4";
    case Engine::Yahoo:
        return base + "/s?p=" + percentEncode(keyword) +
               "&v=web&b=" + std::to_string((page - 1) * 10);
    case Engine::Soso:
        // Soso takes a zero-based page index, so page 1 gives pg=0, while Sogou below takes the
        // page number as given.
        return base + "/q?w=" + percentEncode(utf8ToGb18030(keyword)) +
               "&lr=&sc=web&ch=w.p&num=10&gid=&cin=&site=&sf=&sd=&pg=" + std::to_string(page - 1);
    case Engine::Sogou:
        // sogou_submit is the GBK form of "搜狗搜索", already encoded.
        return base + "/web?sogou_submit=%CB%D1%B9%B7%CB%D1%CB%F7&query=" +
               percentEncode(utf8ToGb18030(keyword)) + "&page=" + std::to_string(page);
    }
    return {};
}

} // namespace qorvane
