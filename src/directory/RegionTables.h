#pragma once

#include <vector>

namespace qorvane {

/// One row of a region table of the task dialog: its key and its entry list.
struct RegionRow {
    const char* key;
    const char* cities;
};

/// The 34 HC360 provinces and regions, in the order the province combo lists them. The key
/// is a short and a full name joined by ":" ("安徽:安徽省"); the cities are entries of the same
/// form joined by ",".
const std::vector<RegionRow>& hc360Regions();

/// The 39 Alibaba rows: five regions whose entries are provinces, then the provinces whose
/// entries are cities (empty for the cities under the central government and for 台湾).
const std::vector<RegionRow>& alibabaRegions();

} // namespace qorvane
