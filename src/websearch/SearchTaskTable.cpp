/*
 * Maps SearchTask to table 搜索手机号 through Database query and execute calls with bound parameters.
 * Columns are read by position and inserted positionally, so the order used here must match the
 * table's column order.
 */
#include "websearch/SearchTaskTable.h"

#include "db/Database.h"
#include "websearch/WebText.h"

namespace qorvane {

std::optional<std::vector<SearchTask>> loadSearchTasks(Database& db)
{
    Recordset records = db.query("select * from 搜索手机号");
    std::vector<SearchTask> tasks;
    // Rows are collected until the recordset ends, and if the recordset then reports failure,
    // every row read so far is discarded.
    for (; !records.atEnd(); records.next()) {
        SearchTask task;
        task.name = records.text(1);
        task.threads = records.text(2);
        task.keywords = records.text(3);
        task.siteUrls = records.text(4);
        task.exclude = records.text(5);
        task.include = records.text(6);
        task.depth = records.text(7);
        tasks.push_back(std::move(task));
    }
    if (!records.ok())
        return std::nullopt;
    return tasks;
}

bool searchTaskNameTaken(Database& db, const std::string& name)
{
    return !db.query("select * from 搜索手机号 where 任务ID=?", {name}).atEnd();
}

bool insertSearchTask(Database& db, const SearchTask& task)
{
    // Thread count and depth are converted with wholeNumber for their numeric columns; the other
    // fields go in as text.
    return db.execute("INSERT INTO 搜索手机号 VALUES (?,?,?,?,?,?,?)",
                      {task.name, wholeNumber(task.threads), task.keywords, task.siteUrls,
                       task.exclude, task.include, wholeNumber(task.depth)});
}

bool updateSearchTask(Database& db, const SearchTask& task)
{
    // The name only selects the row and is never changed.
    return db.execute("Update 搜索手机号 set 线程数=?,关键字=?,网站URL=?,网站URL不包含=?,"
                      "网站URL包含=?,搜索深度=? where 任务ID=?",
                      {wholeNumber(task.threads), task.keywords, task.siteUrls, task.exclude,
                       task.include, wholeNumber(task.depth), task.name});
}

bool deleteSearchTask(Database& db, const std::string& name)
{
    return db.execute("delete from 搜索手机号 where 任务ID=?", {name});
}

} // namespace qorvane
