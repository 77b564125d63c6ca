/*
 * Round-trips search tasks through the task table of data.mdb. `openDataMdb` adds that table to a
 * database that lacks it, and the test then checks insert, name lookup, update, delete and load.
 * Quotes, apostrophes and CRLF in the text fields must read back unchanged.
 */
#include "websearch/SearchTaskTable.h"

#include <gtest/gtest.h>

#include "db/DataMdb.h"
#include "db/DbFixture.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

TEST(SearchTaskTable, TasksRoundTripWithQuotesAndLineBreaks)
{
    test::TempDir dir;
    test::createDatabase(dir.file("data.mdb"), {"CREATE TABLE 别的 (x)"});
    Database db = openDataMdb(ProgramDir(dir.path())); // adds the missing table
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(loadSearchTasks(db), std::vector<SearchTask>{});

    SearchTask general{"O'Brien's \"task\"",
                       "4",
                       "上海 业主\r\n北京 电话",
                       SearchTask::kKeywordSearch,
                       "news'\r\n",
                       "",
                       "2"};
    SearchTask custom{"站点", "12", SearchTask::kSiteOnly, "http://a.cn/\r\nhttp://b.cn/", "",
                      "shop", "20"};
    ASSERT_TRUE(insertSearchTask(db, general));
    ASSERT_TRUE(insertSearchTask(db, custom));
    EXPECT_TRUE(searchTaskNameTaken(db, general.name));
    // The lookup needs the whole name: a prefix of a stored name is not taken.
    EXPECT_FALSE(searchTaskNameTaken(db, "O'Brien"));
    EXPECT_EQ(loadSearchTasks(db), (std::vector<SearchTask>{general, custom}));

    custom.threads = "3";
    custom.keywords = "";
    custom.depth = "5";
    ASSERT_TRUE(updateSearchTask(db, custom));
    ASSERT_TRUE(deleteSearchTask(db, general.name));
    // Load returns tasks in insertion order, so the update shows up with its changed fields.
    EXPECT_EQ(loadSearchTasks(db), (std::vector<SearchTask>{custom}));
    // The numeric columns hold numbers.
    Recordset typed = db.query("select typeof(线程数), typeof(搜索深度) from 搜索手机号");
    // `typeof` is SQLite's; the columns are read by 1-based position, and text such as "3" is
    // stored as an integer.
    EXPECT_EQ(typed.text(1), "integer");
    EXPECT_EQ(typed.text(2), "integer");
}

} // namespace
} // namespace qorvane
