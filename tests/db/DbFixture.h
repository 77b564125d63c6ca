#pragma once

#include <filesystem>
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

} // namespace qorvane::test
