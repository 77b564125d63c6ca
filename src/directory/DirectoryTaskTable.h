#pragma once

#include <optional>
#include <string>
#include <vector>

#include "directory/DirectoryTask.h"

namespace qorvane {

class Database;

/// The tasks stored in table 企业名录 of data.mdb, in table order, each with the status "停止";
/// nullopt when the query fails.
std::optional<std::vector<DirectoryTask>> loadDirectoryTasks(Database& db);
/// Whether a task with this name is stored.
bool directoryTaskNameTaken(Database& db, const std::string& name);
/// Stores a new task with 完成数量 and 进度 "0".
bool insertDirectoryTask(Database& db, const DirectoryTask& task);
bool deleteDirectoryTask(Database& db, const std::string& name);

} // namespace qorvane
