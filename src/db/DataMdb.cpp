#include "db/DataMdb.h"

#include "db/Tables.h"

namespace qorvane {

Database openDataMdb(const ProgramDir& dir)
{
    Database db;
    if (db.open(dir.file(kDataMdbName))) {
        // A read-only file still serves its readers, so a failure here is not fatal.
        db.execute(kCreateSearchTaskTable);
        db.execute(kCreateDirectoryTaskTable);
    }
    return db;
}

Database openDataMdb(const ProgramDir& dir, MessageBox& messages)
{
    Database db = openDataMdb(dir);
    if (!db.isOpen())
        showDatabaseFailure(messages);
    return db;
}

void showDatabaseFailure(MessageBox& messages)
{
    messages.show(kDatabaseFailureText, MessageIcon::Warning, MessageButtons::Ok,
                  kDatabaseFailureTitle);
}

std::string databaseFailureText(const ProgramDir& dir)
{
    return "连接数据库失败！请检查数据库文件【" + dir.file(kDataMdbName).string() + "】";
}

} // namespace qorvane
