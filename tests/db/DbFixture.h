#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sqlite3.h>
#include <string>

#include <gtest/gtest.h>

namespace qorvane::test {

/// Creates an SQLite file and runs `statements` in it; the program itself never creates one.
inline void createDatabase(const std::filesystem::path& path,
                           std::initializer_list<std::string> statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    // One transaction: a file sync per statement would make every fixture slow.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const std::string& sql : statements) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

/// 手机分类 with rows added out of order: 深圳 at the start, middle and end of 省份, all carriers,
/// one row without a carrier, and a quote in one region.
inline void createClassification(const std::filesystem::path& path)
{
    createDatabase(path, {"CREATE TABLE 手机分类 (手机ID TEXT, 省份 TEXT, 手机类型 TEXT)",
                          "INSERT INTO 手机分类 VALUES ('1390000', '广东省深圳市', '移动')",
                          "INSERT INTO 手机分类 VALUES ('1300001', '广东省深圳市', '联通')",
                          "INSERT INTO 手机分类 VALUES ('1330002', '广东省深圳市', '电信')",
                          "INSERT INTO 手机分类 VALUES ('1380001', '广东省广州市', '移动')",
                          "INSERT INTO 手机分类 VALUES ('1500003', '深圳', '移动')",
                          "INSERT INTO 手机分类 VALUES ('1340004', '近深圳', '移动')",
                          "INSERT INTO 手机分类 VALUES ('1390005', '北京市', '移动')",
                          "INSERT INTO 手机分类 VALUES ('1999999', '广东省深圳市', '')",
                          "INSERT INTO 手机分类 VALUES ('1770006', '奥''黑尔', '电信')"});
}

/// Overwrites a few pages in the middle of an SQLite file with bytes no page holds, as a failing
/// disk or a half-copied file leaves it. The header and the schema stay whole, so the file
/// still opens and what lies before the damage still reads.
inline void damageMiddlePages(const std::filesystem::path& path)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[18] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const std::size_t stored = std::size_t(header[16]) << 8 | header[17];
    const std::size_t pageSize = stored == 1 ? 65536 : stored;
    const std::size_t pages = std::filesystem::file_size(path) / pageSize;
    ASSERT_GT(pages, 16u) << "too few rows to damage the middle only";
    const std::string garbage(4 * pageSize, '\xA5');
    file.seekp(static_cast<std::streamoff>(pages / 2 * pageSize));
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    ASSERT_TRUE(file.good());
}

/// 手机分类 of `rows` segments from 1300000 up, 北京市 and 广东省深圳市 in turn, all 移动, damaged
/// in the middle (see damageMiddlePages).
inline void createDamagedClassification(const std::filesystem::path& path, int rows = 20000)
{
    std::string inserts = "INSERT INTO 手机分类 VALUES ";
    for (int i = 0; i < rows; ++i)
        inserts += std::string(i ? "," : "") + "('" + std::to_string(1300000 + i) + "','" +
                   (i % 2 ? "广东省深圳市" : "北京市") + "','移动')";
    createDatabase(path,
                   {"CREATE TABLE 手机分类 (手机ID TEXT, 省份 TEXT, 手机类型 TEXT)", inserts});
    damageMiddlePages(path);
}

} // namespace qorvane::test
