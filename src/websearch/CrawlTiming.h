#pragma once

#include <chrono>

#include "crawl/FetchLimits.h"

namespace qorvane {

/// Every wait and bound of a web search in one place, so that tests can shorten them.
struct CrawlTiming {
    using Duration = std::chrono::milliseconds;

    /// Bounds of one fetch.
    FetchLimits fetch;

    // Scheduling.
    Duration producerStartWait{100};  ///< after starting the producers
    Duration workerStartWait{100};    ///< after starting each extraction worker
    Duration linkWait{500};           ///< before each followed link of a walk or crawl
    Duration queueEmptyWait{3000};    ///< queue empty before taking the lock
    Duration queueLockedWait{2000};   ///< queue found empty under the lock
    Duration lastSlotLockedWait{200}; ///< the same in slot 10
    Duration fetchPause{200};         ///< after taking an address (none in slot 10)
    Duration stopDelay{10000};        ///< from "停止中" to "停止"
    /// A site-crawl page that took longer than this to arrive gives no links.
    Duration siteLinkDeadline{90000};

    /// Result pages walked per keyword and engine.
    int resultPages = 500;
};

} // namespace qorvane
