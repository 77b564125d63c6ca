#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Prompts.h"
#include "db/Database.h"
#include "db/RangeChoice.h"

namespace qorvane {

/// The region the region export files a number under when its segment is not in 手机分类.
inline constexpr const char* kUnknownRegion = "其他";

/// What 手机分类 holds for one segment.
struct SegmentInfo {
    std::string region;  // 省份, e.g. "广东省深圳市"
    std::string carrier; // 手机类型: "移动", "联通", "电信" or empty

    bool operator==(const SegmentInfo&) const = default;
};

/// What a query of 手机分类 answered, or why the database could not answer: `error` then holds
/// SQLite's message (a damaged file, a missing table) and `value` is empty, never half an
/// answer.
template <typename T> struct QueryAnswer {
    T value{};
    std::string error;

    bool ok() const { return error.empty(); }
};

/// The count query of a listing: segments whose 省份 contains `region` (anywhere in it), of the
/// chosen carrier; a custom range counts the whole region.
QueryAnswer<std::int64_t> countSegments(Database& db, std::string_view region,
                                        const RangeChoice& range);

/// The segments the segment picker lists for `region` and `range`, in ascending order.
/// `progress`, if given, runs from 0 to the count query's total as segments arrive and is
/// set back to 0 at the end.
QueryAnswer<std::vector<std::string>> listSegments(Database& db, std::string_view region,
                                                   const RangeChoice& range,
                                                   Progress* progress = nullptr);

/// The row of a 7-digit segment, or nullopt when the table has none (the caller then uses
/// kUnknownRegion).
QueryAnswer<std::optional<SegmentInfo>> lookupSegment(Database& db, std::string_view segment);

} // namespace qorvane
