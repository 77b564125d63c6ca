#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/DataUpgrade.h"
#include "db/Database.h"
#include "db/SegmentQueries.h"

namespace qorvane {

/// What 手机分类 covers, and where its rows came from.
struct SegmentCoverage {
    static constexpr int kFirstPrefix = 130;
    static constexpr int kLastPrefix = 199;
    static constexpr std::size_t kPrefixes = kLastPrefix - kFirstPrefix + 1;

    DataStamp stamp; ///< of the shipped data
    /// Segments of each three-digit prefix from 130 to 199, and how many of them were imported.
    std::array<std::int64_t, kPrefixes> segments{};
    std::array<std::int64_t, kPrefixes> imported{};
    std::int64_t total = 0;         ///< every row of 手机分类
    std::int64_t totalImported = 0; ///< rows of 导入号段
    std::int64_t outside = 0;       ///< rows whose segment lies outside 130 to 199

    /// One import, with how many of its segments are still in force (not imported again since).
    struct Source {
        std::string file;
        std::string format;
        std::string time;
        std::int64_t stored = 0;
        std::int64_t inForce = 0;
    };
    std::vector<Source> sources;
};

QueryAnswer<SegmentCoverage> readSegmentCoverage(Database& db);

} // namespace qorvane
