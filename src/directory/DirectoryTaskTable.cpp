/*
 * Reads, checks, inserts and deletes directory tasks in table 企业名录 through Database with
 * parameterized SQL. The status is not a column: loaded rows always get "停止", and inserts never
 * write it.
 */
#include "directory/DirectoryTaskTable.h"

#include "db/Database.h"

namespace qorvane {

std::optional<std::vector<DirectoryTask>> loadDirectoryTasks(Database& db)
{
    Recordset records = db.query("select * from 企业名录");
    std::vector<DirectoryTask> tasks;
    for (; !records.atEnd(); records.next()) {
        // Rows are read by position: 任务名, 关键字, 采集数量, 完成数量, 进度, 备注, url.
        DirectoryTask task;
        task.name = records.text(1);
        task.keyword = records.text(2);
        task.status = kStatusStopped;
        task.collect = records.text(3);
        task.done = records.text(4);
        task.progress = records.text(5);
        task.remark = records.text(6);
        task.url = records.text(7);
        tasks.push_back(std::move(task));
    }
    // A read that fails along the way returns nullopt, not the rows gathered before the failure.
    if (!records.ok())
        return std::nullopt;
    return tasks;
}

bool directoryTaskNameTaken(Database& db, const std::string& name)
{
    return !db.query("select * from 企业名录 where 任务名=?", {name}).atEnd();
}

bool insertDirectoryTask(Database& db, const DirectoryTask& task)
{
    // The seven values follow the table's column order. 完成数量 and 进度 are always written as '0',
    // whatever task.done holds.
    return db.execute("INSERT INTO 企业名录 VALUES (?,?,?,'0','0',?,?)",
                      {task.name, task.keyword, task.collect, task.remark, task.url});
}

bool deleteDirectoryTask(Database& db, const std::string& name)
{
    return db.execute("delete from 企业名录 where 任务名=?", {name});
}

} // namespace qorvane
