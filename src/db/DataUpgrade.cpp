#include "db/DataUpgrade.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/TextFile.h"
#include "db/DataMdb.h"
#include "db/SegmentImport.h"
#include "db/Tables.h"

namespace qorvane {
namespace {

constexpr const char* kRegionFile = "add.dat";
// add.dat is a few kilobytes; one far larger is not ours, and is not held to be put back.
constexpr std::uintmax_t kMaxRegionFileBytes = std::uintmax_t(16) << 20;
constexpr const char* kTemplateSchema = "模板";
// Another start's upgrade takes a second or two: a start that waits for it must not fail.
constexpr int kUpgradeBusyTimeoutMs = 120'000;

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

/// Replaces `path` with `bytes` through a temporary file, and returns only once both the bytes
/// and the rename are on the disk: the commit that follows must never outlive an add.dat that
/// a power cut took back.
bool writeDurably(const std::filesystem::path& path, std::string_view bytes)
{
    const bool written = writeThroughTemporary(path, [&](const std::filesystem::path& temporary) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        return ok;
    });
    if (!written)
        return false;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

/// add.dat as it was before the upgrade, to put back when the upgrade fails.
class RegionFileBackup {
public:
    explicit RegionFileBackup(std::filesystem::path path)
        : m_path(std::move(path))
    {
    }

    /// Takes the current file; false (with `error`) when it cannot be kept.
    bool take(std::string& error)
    {
        std::error_code ec;
        if (!std::filesystem::exists(m_path, ec))
            return true;
        const auto size = std::filesystem::file_size(m_path, ec);
        if (ec || size > kMaxRegionFileBytes) {
            error = m_path.string() + " is not a region file";
            return false;
        }
        m_bytes = readFileBytes(m_path, &ec);
        if (!m_bytes) {
            error = "cannot read " + m_path.string() + ": " + ec.message();
            return false;
        }
        return true;
    }

    void restore() const
    {
        std::error_code ec;
        if (m_bytes)
            writeDurably(m_path, *m_bytes);
        else
            std::filesystem::remove(m_path, ec);
    }

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_bytes;
};

bool copyRegionFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::string& error)
{
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(from, ec);
    if (ec || bytes > kMaxRegionFileBytes) {
        error = "cannot read " + from.string();
        return false;
    }
    const auto text = readFileBytes(from, &ec);
    if (!text) {
        error = "cannot read " + from.string() + ": " + ec.message();
        return false;
    }
    if (!writeDurably(to, *text)) {
        error = "cannot write " + to.string();
        return false;
    }
    return true;
}

/// The statements that replace 手机分类 and the stamp with the attached templates', with the
/// user's imported segments laid over the shipped rows again.
bool replaceClassification(Database& db)
{
    return db.execute("DROP TABLE IF EXISTS main.手机分类") &&
           db.execute(kCreateClassificationTable) &&
           db.execute("INSERT INTO main.手机分类 (手机ID, 省份, 手机类型) "
                      "SELECT 手机ID, 省份, 手机类型 FROM 模板.手机分类") &&
           layImportedSegments(db) && db.execute(kCreateClassificationIndex) &&
           db.execute("DROP TABLE IF EXISTS main.数据版本") &&
           db.execute(kCreateDataVersionTable) &&
           db.execute("INSERT INTO main.数据版本 SELECT 版本, 摘要 FROM 模板.数据版本");
}

} // namespace

std::optional<DataStamp> readDataStamp(Database& db, const std::string& schema)
{
    Recordset tables = db.query("select count(*) from " + schema +
                                ".sqlite_master where type = 'table' and "
                                "name = '数据版本'");
    if (!tables.ok())
        return std::nullopt;
    if (tables.integer(1) == 0)
        return DataStamp{};
    Recordset stamp = db.query("select 版本, 摘要 from " + schema + ".数据版本 order by 版本 desc");
    if (!stamp.ok())
        return std::nullopt;
    return DataStamp{stamp.integer(1), stamp.text(2)};
}

bool replacesData(const DataStamp& shipped, const DataStamp& installed)
{
    return shipped.version > installed.version ||
           (shipped.version == installed.version && shipped.digest != installed.digest);
}

DataUpgrade upgradeData(const ProgramDir& dir, const std::filesystem::path& templates)
{
    using Result = DataUpgrade::Result;
    std::error_code ec;
    const std::filesystem::path shippedPath = templates / kDataMdbName;
    if (templates.empty() || !std::filesystem::is_regular_file(shippedPath, ec) ||
        !std::filesystem::is_regular_file(dir.file(kDataMdbName), ec))
        return {Result::Nothing, {}};

    auto failed = [&](const std::string& why) {
        return DataUpgrade{Result::Failed, "cannot bring " + dir.file(kDataMdbName).string() +
                                               " up to date: " + why};
    };
    Database db;
    if (!db.open(dir.file(kDataMdbName)))
        return failed(db.lastError());
    db.setBusyTimeout(kUpgradeBusyTimeoutMs);
    if (!db.execute("ATTACH ? AS " + std::string(kTemplateSchema), {shippedPath.string()}))
        return failed(db.lastError());
    const auto shipped = readDataStamp(db, kTemplateSchema);
    auto installed = readDataStamp(db);
    if (!shipped || shipped->version == 0)
        return failed("the installed " + shippedPath.string() + " carries no stamp");
    if (!installed)
        return failed(db.lastError());
    if (!replacesData(*shipped, *installed))
        return {Result::UpToDate, {}};

    // The write lock first, and the stamp read again under it: a second start doing the same
    // waits here until the first has committed, then finds the work done and leaves add.dat
    // alone. Only the holder of the lock replaces add.dat, or puts it back.
    if (!db.execute("BEGIN IMMEDIATE"))
        return failed(db.lastError());
    std::string error;
    const auto rollBack = [&] {
        if (error.empty())
            error = db.lastError();
        db.execute("ROLLBACK");
        return failed(error);
    };
    installed = readDataStamp(db);
    if (!installed)
        return rollBack();
    if (!replacesData(*shipped, *installed)) {
        db.execute("COMMIT");
        return {Result::UpToDate, {}};
    }

    // add.dat is on the disk before the commit; should the process end before the commit, the
    // old stamp makes the next start do both again.
    RegionFileBackup backup(dir.file(kRegionFile));
    if (!backup.take(error))
        return rollBack();
    const std::filesystem::path shippedRegions = templates / kRegionFile;
    const bool withRegions = std::filesystem::is_regular_file(shippedRegions, ec);
    bool ok = !withRegions || copyRegionFile(shippedRegions, dir.file(kRegionFile), error);
    if (ok) {
        ok = replaceClassification(db);
        error = db.lastError();
        ok = ok && db.execute("COMMIT");
    }
    if (!ok) {
        // Put back while the lock is held, so no other start's add.dat is undone.
        if (withRegions)
            backup.restore();
        return rollBack();
    }
    db.execute("DETACH " + std::string(kTemplateSchema));
    return {Result::Upgraded, {}};
}

std::vector<std::string>
prepareProgramDir(const ProgramDir& dir, const std::filesystem::path& templates, UpgradeCheck check)
{
    std::vector<std::string> problems;
    if (dir.fillsFromTemplates())
        problems = fillFromTemplates(dir, templates);
    if (check == UpgradeCheck::Skip)
        return problems;
    if (DataUpgrade upgrade = upgradeData(dir, templates);
        upgrade.result == DataUpgrade::Result::Failed)
        problems.push_back(std::move(upgrade.error));
    return problems;
}

} // namespace qorvane
