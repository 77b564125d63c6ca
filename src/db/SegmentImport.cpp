/*
 * Merges a read segment file into 手机分类 of data.mdb. It keeps a copy of what it wrote in 导入号段 and
 * adds one row per import to 号段来源. importSegments matches each distinct place of the file to a 省份
 * text already in 手机分类, using RegionMatcher and the region tree. Entries with a match become rows
 * with a carrier name, and the others are tallied as skipped. mergeRows writes the rows inside one
 * transaction that is either committed whole or rolled back. layImportedSegments lays 导入号段 over
 * 手机分类 again, and segmentImportMessage turns a report into the text shown to the user.
 */
#include "db/SegmentImport.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "db/DataMdb.h"
#include "db/RegionMatcher.h"
#include "db/Tables.h"

namespace qorvane {
namespace {

constexpr const char* kOtherCarrier = "其他";
// Rows per insert statement: 3 values each, below SQLite's oldest bound of 999 values.
constexpr std::size_t kRowsPerInsert = 300;

// region points into regionOfPlace of importSegments. That vector is filled in full before any row
// is built and is not changed afterwards, so the pointers stay valid through the merge.
struct Row {
    std::uint32_t segment;
    const std::string* region;
    std::string_view carrier;
};

// A carrier named by the file wins. Otherwise the segment's decimal text is tested against the
// rules for each carrier in kCarriers order, and 其他 is used when none matches.
std::string_view carrierOf(const SegmentFileEntry& entry, const NumberRules& rules)
{
    if (entry.carrier)
        return carrierName(*entry.carrier);
    const std::string segment = std::to_string(entry.segment);
    for (Carrier c : kCarriers) {
        if (rules.isCarrier(segment, c))
            return carrierName(c);
    }
    return kOtherCarrier;
}

std::string localTimeNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

/// The 省份 texts of 手机分类 with their rows, or why they cannot be read.
std::optional<std::vector<std::pair<std::string, std::int64_t>>> readRegions(Database& db,
                                                                             std::string& error)
{
    std::vector<std::pair<std::string, std::int64_t>> regions;
    Recordset r = db.query("select 省份, count(*) from 手机分类 group by 省份");
    for (; !r.atEnd(); r.next())
        regions.emplace_back(r.text(1), r.integer(2));
    if (!r.ok()) {
        error = r.error();
        return std::nullopt;
    }
    return regions;
}

/// The merge, inside the transaction the caller has begun. False, with `error`, on a failure
/// or a stop; the caller rolls back.
bool mergeRows(Database& db, const std::vector<Row>& rows, SegmentImportReport& report,
               std::stop_token stop, std::string& error)
{
    const auto failed = [&] {
        error = db.lastError();
        return false;
    };
    // The temporary table keys on 手机ID. A SegmentFile built by the parsers holds each segment
    // once, so the batched inserts do not collide there.
    if (!db.execute(kCreateImportedSegmentTable) || !db.execute(kCreateSegmentSourceTable) ||
        !db.execute("CREATE TEMP TABLE 新号段 (手机ID TEXT PRIMARY KEY, 省份 TEXT NOT NULL, "
                    "手机类型 TEXT NOT NULL)"))
        return failed();
    std::vector<SqlValue> values;
    // Stop is checked before each batch of kRowsPerInsert rows; e.g. 1000 rows go in batches of
    // 300, 300, 300 and 100.
    for (std::size_t first = 0; first < rows.size(); first += kRowsPerInsert) {
        if (stop.stop_requested()) {
            error = "stopped";
            return false;
        }
        const std::size_t count = std::min(kRowsPerInsert, rows.size() - first);
        std::string sql = "INSERT INTO temp.新号段 VALUES ";
        values.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const Row& row = rows[first + i];
            sql += i ? ",(?,?,?)" : "(?,?,?)";
            values.emplace_back(std::to_string(row.segment));
            values.emplace_back(*row.region);
            values.emplace_back(row.carrier);
        }
        if (!db.execute(sql, values))
            return failed();
    }
    // Distinct: a file from before the unique index may hold a segment twice.
    Recordset replaced = db.query("select count(distinct 手机ID) from main.手机分类 "
                                  "where 手机ID in (select 手机ID from temp.新号段)");
    if (!replaced.ok())
        return failed();
    // Counted before the delete below removes the old rows. E.g. 1000 new rows of which 300 were
    // already in 手机分类 give 300 replaced and 700 added.
    report.replaced = static_cast<std::size_t>(replaced.integer(1));
    report.added = rows.size() - report.replaced;
    replaced.close();

    if (!db.execute("INSERT INTO 号段来源 (文件, 格式, 时间, 号段数) VALUES (?, ?, ?, ?)",
                    {report.file.string(), segmentFileFormatName(report.format), localTimeNow(),
                     static_cast<long long>(rows.size())}))
        return failed();
    // The id of the new 号段来源 row is stored as 来源 on each 导入号段 row written below.
    Recordset source = db.query("select last_insert_rowid()");
    const std::int64_t sourceId = source.integer(1);
    source.close();
    // The old rows for these segments are deleted first, so each new segment appears once in 手机分类.
    // In 导入号段, OR REPLACE makes a conflicting earlier row give way instead of failing the
    // statement.
    if (!db.execute("DELETE FROM main.手机分类 WHERE 手机ID IN (SELECT 手机ID FROM temp.新号段)") ||
        !db.execute("INSERT INTO main.手机分类 (手机ID, 省份, 手机类型) "
                    "SELECT 手机ID, 省份, 手机类型 FROM temp.新号段") ||
        !db.execute("INSERT OR REPLACE INTO main.导入号段 (手机ID, 省份, 手机类型, 来源) "
                    "SELECT 手机ID, 省份, 手机类型, ? FROM temp.新号段",
                    {static_cast<long long>(sourceId)}) ||
        !db.execute("DROP TABLE temp.新号段"))
        return failed();
    // A stop that arrives during the final statements still undoes everything, because the caller
    // rolls back.
    if (stop.stop_requested()) {
        error = "stopped";
        return false;
    }
    return true;
}

} // namespace

SegmentImportReport importSegmentFile(const ProgramDir& dir, const std::filesystem::path& file,
                                      const NumberRules& rules, std::stop_token stop)
{
    return importSegments(dir, file, readSegmentFile(file), rules, std::move(stop));
}

SegmentImportReport importSegments(const ProgramDir& dir, const std::filesystem::path& file,
                                   SegmentFileRead read, const NumberRules& rules,
                                   std::stop_token stop)
{
    SegmentImportReport report;
    std::error_code ec;
    // The report names the file by its canonical path when that can be found, otherwise as given.
    report.file = std::filesystem::weakly_canonical(file, ec);
    if (ec)
        report.file = file;
    // Each refusal returns a copy of the report as filled so far, with the outcome set to Refused.
    const auto refuse = [&](const std::string& why, const std::string& chineseWhy) {
        report.outcome = SegmentImportReport::Outcome::Refused;
        report.error = {why, chineseWhy};
        return report;
    };

    // A file that could not be read brings its read error along and never opens the database.
    if (!read.file) {
        report.error = std::move(read.error);
        return report;
    }
    const SegmentFile& contents = *read.file;
    report.format = contents.format;
    report.version = contents.version;
    report.entries = contents.entries.size();
    if (stop.stop_requested())
        return refuse("stopped", "已停止");

    Database db = openDataMdb(dir);
    if (!db.isOpen())
        return refuse("cannot open " + dir.file(kDataMdbName).string() + ": " + db.lastError(),
                      kDatabaseFailureText);
    std::string error;
    const auto regions = readRegions(db, error);
    if (!regions)
        return refuse("cannot read " + dir.file(kDataMdbName).string() + ": " + error,
                      kDatabaseFailureText);

    // Each distinct place is matched once, not once per entry.
    const RegionMatcher matcher(RegionTree::load(dir), *regions);
    std::vector<std::optional<std::string>> regionOfPlace;
    regionOfPlace.reserve(contents.places.size());
    for (const SegmentPlace& place : contents.places)
        regionOfPlace.push_back(matcher.match(place.province, place.city));

    std::vector<Row> rows;
    rows.reserve(contents.entries.size());
    std::vector<std::size_t> skippedOfPlace(contents.places.size(), 0);
    for (const SegmentFileEntry& entry : contents.entries) {
        if (const auto& region = regionOfPlace[entry.place])
            rows.push_back({entry.segment, &*region, carrierOf(entry, rules)});
        else
            ++skippedOfPlace[entry.place];
    }
    std::vector<std::pair<std::string, std::size_t>> skipped;
    for (std::size_t i = 0; i < contents.places.size(); ++i) {
        if (skippedOfPlace[i] > 0) {
            skipped.emplace_back(contents.places[i].province + "|" + contents.places[i].city,
                                 skippedOfPlace[i]);
            report.skipped += skippedOfPlace[i];
        }
    }
    // Places with the most skipped segments come first, and the stable sort keeps ties in order of
    // first use. skippedPlaces keeps the full count, while only kSkippedPlacesShown places are
    // listed.
    std::stable_sort(skipped.begin(), skipped.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    report.skippedPlaces = skipped.size();
    skipped.resize(std::min(skipped.size(), kSkippedPlacesShown));
    report.firstSkipped = std::move(skipped);
    // There is nothing to write, so no transaction is opened.
    if (rows.empty()) {
        report.outcome = SegmentImportReport::Outcome::Nothing;
        return report;
    }

    // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here rather than
    // partway through the merge.
    if (!db.execute("BEGIN IMMEDIATE"))
        return refuse("cannot write " + dir.file(kDataMdbName).string() + ": " + db.lastError(),
                      "无法写入 data.mdb：" + db.lastError());
    if (!mergeRows(db, rows, report, stop, error) || !db.execute("COMMIT")) {
        // mergeRows sets error on its own failures, so an empty error means COMMIT failed, and its
        // reason is the database's last error.
        if (error.empty())
            error = db.lastError();
        db.execute("ROLLBACK");
        report.added = report.replaced = 0;
        // The text "stopped" is how mergeRows reports a stop.
        if (error == "stopped")
            return refuse("stopped", "已停止");
        return refuse("cannot write " + dir.file(kDataMdbName).string() + ": " + error,
                      "无法写入 data.mdb：" + error);
    }
    report.outcome = SegmentImportReport::Outcome::Imported;
    return report;
}

bool layImportedSegments(Database& db)
{
    // A database without 导入号段 has nothing to lay, and that counts as success.
    Recordset table = db.query("select count(*) from main.sqlite_master where type = 'table' and "
                               "name = '导入号段'");
    if (!table.ok())
        return false;
    if (table.integer(1) == 0)
        return true;
    table.close();
    // The same delete-then-insert as the merge, so each imported segment again replaces its row in
    // 手机分类.
    return db.execute(
               "DELETE FROM main.手机分类 WHERE 手机ID IN (SELECT 手机ID FROM main.导入号段)") &&
           db.execute("INSERT INTO main.手机分类 (手机ID, 省份, 手机类型) "
                      "SELECT 手机ID, 省份, 手机类型 FROM main.导入号段");
}

std::string segmentImportMessage(const SegmentImportReport& report)
{
    using Outcome = SegmentImportReport::Outcome;
    if (report.outcome == Outcome::Refused)
        return "导入号段数据失败：" + report.error.chineseReason + "\n号段数据未作任何改动。";
    std::string text;
    if (report.outcome == Outcome::Imported)
        text = "导入号段数据完成：文件中有 " + std::to_string(report.entries) + " 个号段，已导入 " +
               std::to_string(report.stored()) + " 个（新增 " + std::to_string(report.added) +
               " 个，替换 " + std::to_string(report.replaced) + " 个）。";
    else
        text = "没有导入号段：文件中 " + std::to_string(report.entries) +
               " 个号段的地区都不在地区表中。";
    if (report.skipped > 0) {
        text += "\n有 " + std::to_string(report.skipped) +
                " 个号段的地区不在地区表中，未导入（共 " + std::to_string(report.skippedPlaces) +
                " 处）：";
        // Places are joined with 、 and each shows its count. 等 is added when more places were
        // skipped than are listed.
        for (std::size_t i = 0; i < report.firstSkipped.size(); ++i)
            text += (i ? "、" : "") + report.firstSkipped[i].first + "（" +
                    std::to_string(report.firstSkipped[i].second) + " 个）";
        if (report.skippedPlaces > report.firstSkipped.size())
            text += " 等";
        text += "。";
    }
    if (report.outcome == Outcome::Imported)
        text += "\n导入的号段另存一份，数据升级后仍然保留。";
    return text;
}

} // namespace qorvane
