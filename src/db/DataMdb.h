#pragma once

#include <string>

#include "base/ProgramDir.h"
#include "base/Prompts.h"
#include "db/Database.h"

namespace qorvane {

inline constexpr const char* kDataMdbName = "data.mdb";
inline constexpr const char* kDatabaseFailureText = "连接数据库失败！请检查数据库文件【data.mdb】";
inline constexpr const char* kDatabaseFailureTitle = "警告";

/// Opens data.mdb in the program folder and adds a missing task table (搜索手机号, 企业名录),
/// so an older file serves a new user. 手机分类 is data and is never created. The result is
/// closed when the file is missing or is not a database.
Database openDataMdb(const ProgramDir& dir);

/// openDataMdb, showing the standard warning when it fails. Callers abandon their operation
/// when the result is closed.
Database openDataMdb(const ProgramDir& dir, MessageBox& messages);

/// "连接数据库失败！请检查数据库文件【data.mdb】", warning icon, title "警告".
void showDatabaseFailure(MessageBox& messages);

/// The command line's form of that text: the file named by its whole path.
std::string databaseFailureText(const ProgramDir& dir);

} // namespace qorvane
