/*
 * Checks the database wrapper that openDataMdb and Database::open return. A missing or foreign
 * data.mdb gives a closed Database, one warning prompt and an untouched file, while a usable one
 * gains its missing task tables but never 手机分类. Values bound to ? placeholders are stored and read
 * back exactly and never run as SQL. Recordset columns count from 1, and reads past the end, at a
 * bad column or on NULL give empty text. Failed statements leave their reason in lastError. Each
 * test builds its own file in a TempDir, so no state passes between tests.
 */
#include "db/Database.h"

#include <gtest/gtest.h>

#include "db/DataMdb.h"
#include "db/DbFixture.h"
#include "support/FakePrompts.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::TempDir;

std::vector<std::string> columnNames(Database& db, const std::string& table)
{
    std::vector<std::string> names;
    for (Recordset r = db.query("select name from pragma_table_info(?)", {table}); !r.atEnd();
         r.next())
        names.push_back(r.text(1));
    return names;
}

TEST(DataMdb, OpenFailsOnAMissingOrForeignFileWithTheStandardWarning)
{
    // The loop keys on the name "missing" to skip writing. The "empty file" case still writes zero
    // bytes, so those two cases differ only in whether the file exists.
    struct Case {
        const char* name;
        std::string bytes; // empty name: no file at all
    };
    // The explicit lengths keep the embedded NULs that a plain literal would cut short: the
    // foreign header is 20 bytes padded with 2028 zeros to 2048, and the SQLite case is its
    // 16-byte header alone.
    const Case cases[] = {
        {"missing", {}},
        {"empty file", ""},
        {"Access file", std::string("\0\x01\0\0Standard Jet DB\0", 20) + std::string(2028, '\0')},
        {"text", "手机ID,省份\r\n1300000,山东省济南市\r\n"},
        {"truncated SQLite header", std::string("SQLite format 3\0", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Only the missing case skips the write, so the check below can tell a file never created
        // from one left unchanged.
        if (std::string_view(c.name) != "missing")
            dir.write("data.mdb", c.bytes);
        test::FakePrompts prompts;

        // The fake prompts collect every message shown, so the test can check that a failure shows
        // exactly one warning, with its text, icon and title.
        Database db = openDataMdb(ProgramDir(dir.path()), prompts.messages);

        EXPECT_FALSE(db.isOpen());
        EXPECT_FALSE(db.lastError().empty());
        // ASSERT rather than EXPECT, because front() below is undefined on an empty list.
        ASSERT_EQ(prompts.messages.shown.size(), 1u);
        const auto& shown = prompts.messages.shown.front();
        EXPECT_EQ(shown.text, "连接数据库失败！请检查数据库文件【data.mdb】");
        EXPECT_EQ(shown.icon, MessageIcon::Warning);
        EXPECT_EQ(shown.title, "警告");
        // Nothing is created or changed.
        if (std::string_view(c.name) == "missing")
            EXPECT_FALSE(std::filesystem::exists(dir.file("data.mdb")));
        else
            EXPECT_EQ(dir.read("data.mdb"), c.bytes);
        // A closed connection refuses work rather than crashing.
        EXPECT_FALSE(db.execute("delete from 搜索手机号"));
        EXPECT_TRUE(db.query("select 1").atEnd());
    }
}

// A file that has only 搜索手机号 keeps its row and shows no prompt, and it gains 企业名录 with its seven
// columns in order. It does not gain 手机分类, which opening never creates.
TEST(DataMdb, OpenAddsAMissingTaskTableButNeverTheClassification)
{
    TempDir dir;
    test::createDatabase(dir.file("data.mdb"),
                         {"CREATE TABLE 搜索手机号 (任务ID TEXT, 线程数 INTEGER, 关键字 TEXT, "
                          "网站URL TEXT, 网站URL不包含 TEXT, 网站URL包含 TEXT, 搜索深度 INTEGER)",
                          "INSERT INTO 搜索手机号 VALUES ('旧任务', 5, '', '', '', '', 2)"});
    test::FakePrompts prompts;

    Database db = openDataMdb(ProgramDir(dir.path()), prompts.messages);

    ASSERT_TRUE(db.isOpen()) << db.lastError();
    EXPECT_TRUE(prompts.messages.shown.empty());
    EXPECT_EQ(columnNames(db, "企业名录"),
              (std::vector<std::string>{"任务名", "关键字", "采集数量", "完成数量", "进度", "备注",
                                        "url"}));
    // integer(1) reads the first column of the first row, and count(*) always yields exactly one
    // row.
    EXPECT_EQ(db.query("select count(*) from 搜索手机号").integer(1), 1) << "kept its task";
    EXPECT_FALSE(db.hasTable("手机分类"));

    // With neither task table, both come with the columns their owners read by position.
    TempDir bare;
    // A file with only an unrelated table shows that both task tables get created.
    test::createDatabase(bare.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
    Database other = openDataMdb(ProgramDir(bare.path()));
    ASSERT_TRUE(other.isOpen());
    EXPECT_EQ(columnNames(other, "搜索手机号"),
              (std::vector<std::string>{"任务ID", "线程数", "关键字", "网站URL", "网站URL不包含",
                                        "网站URL包含", "搜索深度"}));
    EXPECT_TRUE(other.hasTable("企业名录"));
}

// Each awkward string is bound to ? placeholders, read back exactly and deleted by the same
// binding: quotes, doubled quotes, text that would close the statement if pasted into SQL, LIKE
// wildcards and a trailing backslash.
TEST(Database, QuotedValuesRoundTripThroughInsertSelectAndDelete)
{
    TempDir dir;
    test::createDatabase(dir.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
    Database db = openDataMdb(ProgramDir(dir.path()));
    ASSERT_TRUE(db.isOpen());

    const std::string names[] = {
        "it's", "O''Brien", "\"双引号\"", "'); drop table 搜索手机号; --", "50%_折扣", "尾部\\"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The value list mixes text and integers. Binding 12 as a number makes column 2 read back
        // as SqlValue(12), while text(2) still renders it as "12".
        ASSERT_TRUE(db.execute("INSERT INTO 搜索手机号 VALUES (?,?,?,?,?,?,?)",
                               {name, 12, "关键'字\r\n第二行", "关键字搜索", "a'b", "", 3}))
            << db.lastError();
        // 完成数量 and 进度 are literals in the SQL and the rest are bound, so literals and placeholders
        // share one statement.
        ASSERT_TRUE(
            db.execute("INSERT INTO 企业名录 VALUES (?,?,?,'0','0',?,?)",
                       {name, "钢'材", "120", "创建于：2024-01-01 10:00:00", "http://x/?q='a'"}));

        // Selecting by the bound name must find one row; reaching atEnd after a single next()
        // shows that there is no second match.
        Recordset task = db.query("select * from 搜索手机号 where 任务ID=?", {name});
        ASSERT_FALSE(task.atEnd()) << db.lastError();
        EXPECT_EQ(task.text(1), name);
        EXPECT_EQ(task.value(2), SqlValue(12)) << "a numeric column reads as a number";
        EXPECT_EQ(task.text(2), "12");
        EXPECT_EQ(task.text(3), "关键'字\r\n第二行");
        EXPECT_EQ(task.text(5), "a'b");
        EXPECT_EQ(task.integer(7), 3);
        task.next();
        EXPECT_TRUE(task.atEnd());
        task.close();

        Recordset company = db.query("select * from 企业名录 where 任务名=?", {name});
        EXPECT_EQ(company.text(2), "钢'材");
        EXPECT_EQ(company.text(7), "http://x/?q='a'");
        company.close();

        EXPECT_TRUE(db.execute("delete from 搜索手机号 where 任务ID=?", {name}));
        EXPECT_TRUE(db.execute("delete from 企业名录 where 任务名=?", {name}));
        EXPECT_TRUE(db.query("select * from 搜索手机号 where 任务ID=?", {name}).atEnd());
    }
    // Nothing a value held ran as SQL.
    EXPECT_EQ(db.query("select count(*) from 搜索手机号").integer(1), 0);
    EXPECT_EQ(db.query("select count(*) from 企业名录").integer(1), 0);
}

// Empty results, reads past the last row, column 0 and columns beyond the last all give empty text
// or 0. Values keep their SQLite type, and integer() truncates reals toward zero.
TEST(Database, ReadingPastTheEndAndAggregates)
{
    TempDir dir;
    test::createDatabase(dir.file("t.db"), {"CREATE TABLE t (s TEXT, n INTEGER, r REAL)",
                                            "INSERT INTO t VALUES ('a', 1, -1.5)",
                                            "INSERT INTO t VALUES ('b', 2, NULL)"});
    Database db;
    ASSERT_TRUE(db.open(dir.file("t.db")));

    // No row matches, yet ok() stays true, because an empty result is not an error.
    Recordset none = db.query("select s from t where s = ?", {"z"});
    EXPECT_TRUE(none.atEnd());
    EXPECT_TRUE(none.ok());
    // With no current row, value(1) compares equal to an empty text value.
    EXPECT_EQ(none.value(1), SqlValue(""));
    EXPECT_EQ(none.integer(1), 0);
    none.next(); // harmless at the end

    EXPECT_EQ(db.query("select count(s) from t where s = ?", {"z"}).integer(1), 0)
        << "a count over no rows";

    // Ordered by s, the row ('a', 1, -1.5) comes first and the row ('b', 2, NULL) second.
    Recordset all = db.query("select s, n, r from t order by s");
    EXPECT_EQ(all.value(1).type(), SqlValue::Type::Text);
    EXPECT_EQ(all.value(2).type(), SqlValue::Type::Integer);
    EXPECT_EQ(all.value(3).type(), SqlValue::Type::Real);
    EXPECT_EQ(all.integer(3), -1) << "truncated toward zero";
    EXPECT_EQ(all.text(3), "-1.5");
    EXPECT_EQ(all.text(0), "");
    EXPECT_EQ(all.text(4), "") << "no such column";
    all.next();
    EXPECT_EQ(all.text(1), "b");
    // NULL reads as null through value() and as empty text through text().
    EXPECT_TRUE(all.value(3).isNull());
    EXPECT_EQ(all.text(3), "");
    all.next();
    EXPECT_TRUE(all.atEnd());
    EXPECT_EQ(all.text(1), "") << "past the last record";

    // An aggregate that comes back as a real is read as a whole number by truncation.
    EXPECT_EQ(db.query("select avg(n) from t").value(1), SqlValue(1.5));
    EXPECT_EQ(db.query("select avg(n) from t").integer(1), 1);
}

// A failing statement returns false or a not-ok recordset and leaves SQLite's reason in lastError,
// here naming the missing table. Calls with a wrong placeholder count, or with two statements, are
// refused outright.
TEST(Database, FailedStatementsSayWhy)
{
    TempDir dir;
    test::createDatabase(dir.file("t.db"), {"CREATE TABLE t (s TEXT)"});
    Database db;
    ASSERT_TRUE(db.open(dir.file("t.db")));

    Recordset missing = db.query("select * from 手机分类");
    EXPECT_TRUE(missing.atEnd());
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(db.lastError().find("手机分类"), std::string::npos) << db.lastError();

    EXPECT_FALSE(db.execute("insert into t values (?)", {})) << "too few values";
    EXPECT_FALSE(db.execute("insert into t values (?)", {"a", "b"})) << "too many values";
    // The count of 1 below shows that even this call's first insert did not run.
    EXPECT_FALSE(db.execute("insert into t values ('a'); drop table t")) << "two statements";
    EXPECT_TRUE(db.hasTable("t"));
    EXPECT_TRUE(db.execute("insert into t values (?)", {"a"}));
    // A success clears lastError, so it always describes the latest call.
    EXPECT_TRUE(db.lastError().empty());
    EXPECT_EQ(db.query("select count(*) from t").integer(1), 1);
}

} // namespace
} // namespace qorvane
