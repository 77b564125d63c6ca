#pragma once

// The tables of data.mdb, shared by the program (which adds a missing task table) and the data
// generator (which writes the file we ship).

namespace qorvane {

/// One row per 7-digit segment. Readers of "select *" take 手机ID and 省份 by position, so
/// their order is fixed.
inline constexpr const char* kCreateClassificationTable =
    "CREATE TABLE 手机分类 (手机ID TEXT NOT NULL, 省份 TEXT, 手机类型 TEXT)";
inline constexpr const char* kCreateClassificationIndex =
    "CREATE UNIQUE INDEX 手机分类_手机ID ON 手机分类 (手机ID)";

/// The shipped data's stamp, one row: 版本 grows with each release of the program
/// (major × 1,000,000 + minor × 1,000 + patch), 摘要 tells apart the data of two builds of one
/// release. A file without the table is older than any stamp.
inline constexpr const char* kCreateDataVersionTable =
    "CREATE TABLE 数据版本 (版本 INTEGER NOT NULL, 摘要 TEXT NOT NULL)";

/// Segments the user imported from a segment file, one row each, with the import they came
/// from. They are laid again over the shipped rows of 手机分类 after every data upgrade.
inline constexpr const char* kCreateImportedSegmentTable =
    "CREATE TABLE IF NOT EXISTS 导入号段 (手机ID TEXT PRIMARY KEY, 省份 TEXT NOT NULL, "
    "手机类型 TEXT NOT NULL, 来源 INTEGER NOT NULL)";

/// One row per import: the file (absolute path), its format, when, and how many segments it
/// stored then.
inline constexpr const char* kCreateSegmentSourceTable =
    "CREATE TABLE IF NOT EXISTS 号段来源 (编号 INTEGER PRIMARY KEY, 文件 TEXT NOT NULL, "
    "格式 TEXT NOT NULL, 时间 TEXT NOT NULL, 号段数 INTEGER NOT NULL)";

/// One row per web-search task.
inline constexpr const char* kCreateSearchTaskTable =
    "CREATE TABLE IF NOT EXISTS 搜索手机号 (任务ID TEXT, 线程数 INTEGER, 关键字 TEXT, "
    "网站URL TEXT, 网站URL不包含 TEXT, 网站URL包含 TEXT, 搜索深度 INTEGER)";

/// One row per directory task.
inline constexpr const char* kCreateDirectoryTaskTable =
    "CREATE TABLE IF NOT EXISTS 企业名录 (任务名 TEXT, 关键字 TEXT, 采集数量 TEXT, 完成数量 TEXT, "
    "进度 TEXT, 备注 TEXT, url TEXT)";

} // namespace qorvane
