/*
 * Answers three queries on 手机分类: the count and the list of segments whose 省份 contains a region,
 * and the row of one segment. Count and list share runListing, which uses the carrier-filtered
 * statement only for a Carrier range. A Custom range is not filtered in SQL; listSegments drops
 * segments outside it after reading. listSegments runs the count first only when it has a progress
 * bar to size. A database error comes back in QueryAnswer's error with an empty value.
 */
#include "db/SegmentQueries.h"

#include <algorithm>

namespace qorvane {
namespace {

// The region is matched as text: its LIKE wildcards are escaped with '\'.
constexpr const char* kCountByRegion =
    "select count(手机ID) from 手机分类 where 省份 LIKE ? ESCAPE '\\'";
constexpr const char* kListByRegion = "select 手机ID from 手机分类 where 省份 LIKE ? ESCAPE '\\'";
constexpr const char* kCountByRegionAndCarrier =
    "select count(手机ID) from 手机分类 where 省份 LIKE ? ESCAPE '\\' and 手机类型=? ";
constexpr const char* kListByRegionAndCarrier =
    "select 手机ID from 手机分类 where 省份 LIKE ? ESCAPE '\\' and 手机类型=? ";
constexpr const char* kLookup = "select * from 手机分类 where 手机ID= ?";

/// A LIKE pattern for 省份 containing `region` as it is written.
std::string containsPattern(std::string_view region)
{
    // Wildcards in the region are escaped, so "广东_1" becomes "%广东\_1%" and '_' matches only
    // itself.
    std::string pattern = "%";
    for (char c : region) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

Recordset runListing(Database& db, const char* byRegion, const char* byCarrier,
                     std::string_view region, const RangeChoice& range)
{
    // A Custom range takes the region-only statement, so its count covers the whole region.
    if (range.kind == RangeChoice::Kind::Carrier)
        return db.query(byCarrier, {containsPattern(region), carrierName(range.carrier)});
    return db.query(byRegion, {containsPattern(region)});
}

/// The whole number the leading decimal digits spell; 0 for none.
std::int64_t integerValue(std::string_view text)
{
    std::int64_t value = 0;
    for (char c : text) {
        // The cap keeps value * 10 + 9 inside int64, so digits past about eighteen are ignored
        // rather than overflowing.
        if (c < '0' || c > '9' || value > 100'000'000'000'000'000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

QueryAnswer<std::int64_t> countSegments(Database& db, std::string_view region,
                                        const RangeChoice& range)
{
    Recordset r = runListing(db, kCountByRegion, kCountByRegionAndCarrier, region, range);
    if (!r.ok())
        return {0, r.error()};
    // The count is the first column of the single row.
    return {r.integer(1), {}};
}

QueryAnswer<std::vector<std::string>> listSegments(Database& db, std::string_view region,
                                                   const RangeChoice& range, Progress* progress)
{
    if (progress) {
        const QueryAnswer<std::int64_t> count = countSegments(db, region, range);
        if (!count.ok())
            return {{}, count.error};
        progress->setMaximum(count.value);
    }
    std::vector<std::string> segments;
    const bool custom = range.kind == RangeChoice::Kind::Custom;
    Recordset r = runListing(db, kListByRegion, kListByRegionAndCarrier, region, range);
    for (; !r.atEnd(); r.next()) {
        std::string segment = r.text(1);
        if (custom) {
            // A segment like "1380013" is kept only when low <= 1380013 <= high; a segment
            // starting with a non-digit reads as 0.
            const std::int64_t value = integerValue(segment);
            if (value < range.low || value > range.high)
                continue;
        }
        segments.push_back(std::move(segment));
        if (progress)
            progress->setPosition(static_cast<std::int64_t>(segments.size()));
    }
    if (progress)
        progress->setPosition(0);
    // A damaged page ends the walk early: what came before it is no answer.
    if (!r.ok())
        return {{}, r.error()};
    // The sort compares text, which matches numeric order only for segments of equal length.
    std::sort(segments.begin(), segments.end());
    return {std::move(segments), {}};
}

QueryAnswer<std::optional<SegmentInfo>> lookupSegment(Database& db, std::string_view segment)
{
    Recordset r = db.query(kLookup, {segment});
    if (!r.ok())
        return {std::nullopt, r.error()};
    // No row and a row without a segment alike read as the empty text.
    if (r.text(1).empty())
        return {};
    // 省份 is read at position 2, as the fixed column order of 手机分类 allows. 手机类型 is looked up by
    // name, and the carrier is empty when that column is absent.
    const int carrierColumn = r.columnPosition("手机类型");
    return {SegmentInfo{r.text(2), carrierColumn > 0 ? r.text(carrierColumn) : std::string()}, {}};
}

} // namespace qorvane
