#pragma once

#include <chrono>

#include "support/WaitUntil.h"
#include "websearch/CrawlTiming.h"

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

} // namespace qorvane::test
