#pragma once

#include <chrono>
#include <cstddef>

namespace qorvane {

/// The bounds of one page fetch, so that no page, server or link can hold a worker for long.
struct FetchLimits {
    using Duration = std::chrono::milliseconds;

    Duration connectTimeout{15000};
    Duration fetchTimeout{90000};
    /// Counted after decompression; a larger body fails the fetch.
    std::size_t bodyCap = 16 * 1024 * 1024;
    long maxRedirects = 5;
};

} // namespace qorvane
