#pragma once

#include <optional>
#include <string>
#include <vector>

#include "websearch/SearchTask.h"

namespace qorvane {

class Database;

/// The tasks stored in table 搜索手机号 of data.mdb, in table order; nullopt when the query fails.
std::optional<std::vector<SearchTask>> loadSearchTasks(Database& db);
/// Whether a task with this name is stored.
bool searchTaskNameTaken(Database& db, const std::string& name);
/// Stores a new task. Thread count and depth go into their numeric columns.
bool insertSearchTask(Database& db, const SearchTask& task);
/// Stores every field of the task named `task.name` but the name.
bool updateSearchTask(Database& db, const SearchTask& task);
bool deleteSearchTask(Database& db, const std::string& name);

} // namespace qorvane
