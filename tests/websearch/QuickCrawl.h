#pragma once

#include <chrono>
#include <set>
#include <string>
#include <utility>

#include "support/WaitUntil.h"
#include "websearch/CrawlTiming.h"
#include "websearch/TaskSlot.h"

namespace qorvane::test {

/// Every wait of a crawl shortened, so that a whole crawl of a loopback site takes a moment.
inline CrawlTiming quickCrawl()
{
    using namespace std::chrono_literals;
    CrawlTiming t;
    t.fetch.connectTimeout = scaled(2000ms);
    t.fetch.fetchTimeout = scaled(1000ms);
    t.producerStartWait = 1ms;
    t.workerStartWait = 1ms;
    t.linkWait = 1ms;
    t.queueEmptyWait = 5ms;
    t.queueLockedWait = 5ms;
    t.lastSlotLockedWait = 1ms;
    t.fetchPause = 1ms;
    t.resultPages = 2;
    return t;
}

/// A slot's rows as (number, page), each once.
using Found = std::set<std::pair<std::string, std::string>>;
inline Found found(const TaskSlot& slot)
{
    Found all;
    for (const auto& row : slot.results().rows(0, slot.results().size()))
        all.emplace(row.number, row.url());
    return all;
}

} // namespace qorvane::test
