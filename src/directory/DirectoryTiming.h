#pragma once

#include <chrono>

#include "crawl/FetchLimits.h"

namespace qorvane {

/// Every wait of a directory run in one place, so that tests can shorten them.
struct DirectoryTiming {
    using Duration = std::chrono::milliseconds;

    /// Bounds of one fetch (connect and whole-fetch time-outs, body cap).
    FetchLimits fetch;
    Duration parserSpacing{2000};  ///< between the starts of the four record parsers
    Duration stopGrace{10000};     ///< from a stop click to "停止"
    Duration firstQueueWait{1000}; ///< empty queue, before the parser has taken a URL
    Duration laterQueueWait{3000}; ///< empty queue, afterwards
    /// A result page that took this long or longer to arrive gives no links.
    Duration slowPage{90000};
};

} // namespace qorvane
