/*
 * Fills a SegmentCoverage from the database. It reads the data stamp first, then counts the rows
 * of 手机分类 per three-digit prefix, then does the same for 导入号段 when that table exists. Last it adds
 * one Source per row of 号段来源. Any failed read ends the answer with its error and no coverage.
 */
#include "db/SegmentCoverage.h"

namespace qorvane {
namespace {

/// Adds the rows of `sql` (prefix, count) to `perPrefix`; false with `error` on a failure.
bool countByPrefix(Database& db, const char* sql,
                   std::array<std::int64_t, SegmentCoverage::kPrefixes>& perPrefix,
                   std::int64_t& total, std::int64_t* outside, std::string& error)
{
    Recordset r = db.query(sql);
    for (; !r.atEnd(); r.next()) {
        const std::string prefix = r.text(1);
        const std::int64_t count = r.integer(2);
        total += count;
        // A prefix that is not exactly three digits becomes 0, which lies outside 130 to 199. Such
        // a row counts in total and, when outside is given, there too; for 导入号段 no outside is
        // passed, so it shows only in the total. E.g. "135" adds to perPrefix[5].
        const int value =
            prefix.size() == 3 && prefix.find_first_not_of("0123456789") == std::string::npos
                ? std::stoi(prefix)
                : 0;
        if (value >= SegmentCoverage::kFirstPrefix && value <= SegmentCoverage::kLastPrefix)
            perPrefix[static_cast<std::size_t>(value - SegmentCoverage::kFirstPrefix)] += count;
        else if (outside)
            *outside += count;
    }
    error = r.error();
    return r.ok();
}

} // namespace

QueryAnswer<SegmentCoverage> readSegmentCoverage(Database& db)
{
    SegmentCoverage coverage;
    std::string error;
    const auto stamp = readDataStamp(db);
    if (!stamp)
        return {{}, db.lastError().empty() ? "the stamp cannot be read" : db.lastError()};
    coverage.stamp = *stamp;
    if (!countByPrefix(db, "select substr(手机ID, 1, 3), count(*) from 手机分类 group by 1",
                       coverage.segments, coverage.total, &coverage.outside, error))
        return {{}, error};
    if (db.hasTable("导入号段") &&
        !countByPrefix(db, "select substr(手机ID, 1, 3), count(*) from 导入号段 group by 1",
                       coverage.imported, coverage.totalImported, nullptr, error))
        return {{}, error};
    if (db.hasTable("号段来源")) {
        Recordset r = db.query("select s.文件, s.格式, s.时间, s.号段数, (select count(*) from "
                               "导入号段 i where i.来源 = s.编号) from 号段来源 s order by s.编号");
        for (; !r.atEnd(); r.next())
            coverage.sources.push_back(
                {r.text(1), r.text(2), r.text(3), r.integer(4), r.integer(5)});
        if (!r.ok())
            return {{}, r.error()};
    }
    return {std::move(coverage), {}};
}

} // namespace qorvane
