#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/ProgramDir.h"
#include "db/Database.h"

namespace qorvane {

/// The stamp of the shipped data in a data.mdb (table 数据版本).
struct DataStamp {
    std::int64_t version = 0; ///< 0: a file from before stamps
    std::string digest;

    bool operator==(const DataStamp&) const = default;
};

/// The stamp of database `schema` ("main", or an attached name); a file without the table has
/// the empty stamp. nullopt when the table cannot be read.
std::optional<DataStamp> readDataStamp(Database& db, const std::string& schema = "main");

/// Whether data stamped `shipped` replaces data stamped `installed`: a later release does, and
/// so does another build of the same release; an earlier release never does.
bool replacesData(const DataStamp& shipped, const DataStamp& installed);

struct DataUpgrade {
    enum class Result {
        Nothing,  ///< no data.mdb in the folder or none among the templates
        UpToDate, ///< the folder's data is as new as the templates'
        Upgraded, ///< 手机分类, the stamp and add.dat now are the templates'
        Failed,   ///< the folder's data is as it was; error says why
    };
    Result result = Result::Nothing;
    std::string error;
};

/// Brings the folder's shipped data up to the templates' when they replace it, in one
/// transaction that holds the database's write lock from the start: the stamp is read again
/// under the lock (a second start waits for the first to finish, then finds nothing to do),
/// add.dat is replaced and on the disk before 手机分类 and the stamp are replaced, and the
/// user's imported segments (导入号段) are laid over the shipped rows again; 搜索手机号 and
/// 企业名录 stay as they are. Any failure puts add.dat back, still under the lock, and rolls
/// the transaction back, and an interrupted transaction is rolled back by the next opening, so
/// the old data stays whole; a stamp left old makes the next start try again.
DataUpgrade upgradeData(const ProgramDir& dir, const std::filesystem::path& templates);

/// What both front ends do with their program folder before anything else: fill it from the
/// templates when it is the program's to keep (fillFromTemplates), then, unless `check` is
/// Skip (a command that leaves data.mdb alone need not open it), upgradeData. Returns what went
/// wrong, one sentence each, for the user; the program goes on with what is there.
enum class UpgradeCheck { Run, Skip };
std::vector<std::string> prepareProgramDir(const ProgramDir& dir,
                                           const std::filesystem::path& templates,
                                           UpgradeCheck upgrade = UpgradeCheck::Run);

} // namespace qorvane
