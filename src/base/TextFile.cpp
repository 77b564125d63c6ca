#include "base/TextFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace qorvane {

std::optional<std::string> readFileBytes(const std::filesystem::path& path, std::error_code* error,
                                         std::size_t maxBytes)
{
    // read(2) rather than a stream: a folder or a failing disk gives errno, where a file
    // stream would throw out of its buffer or stop as if at the end.
    const auto fail = [error] {
        if (error)
            *error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail();
    constexpr std::size_t kBlock = 1 << 16;
    // One byte past the bound tells a larger file, and is all a device without end costs.
    const std::size_t limit = maxBytes < SIZE_MAX ? maxBytes + 1 : SIZE_MAX;
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit) + kBlock);
    while (bytes.size() < limit) {
        const std::size_t at = bytes.size();
        const std::size_t block = std::min(kBlock, limit - at);
        bytes.resize(at + block);
        const ssize_t got = ::read(fd, bytes.data() + at, block);
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (got < 0) {
            auto failed = fail();
            ::close(fd);
            return failed;
        }
        bytes.resize(at + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    ::close(fd);
    if (error)
        error->clear();
    return bytes;
}

namespace {

constexpr int kMaxLinks = 40; // as the kernel allows in a path

class WriteRefusalCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "qorvane.write"; }
    std::string message(int) const override { return "not a regular file"; }
};

std::error_code systemError(int number)
{
    return std::error_code(number, std::generic_category());
}

/// The temporary names of the writes under way: removeUnfinishedTemporaryFiles() removes them.
struct Temporaries {
    std::mutex mutex;
    std::unordered_set<std::string> names;
    bool closed = false; ///< the program is ending: no new temporary file
};

Temporaries& temporaries()
{
    static Temporaries* all = new Temporaries; // never destroyed: used up to the last moment
    return *all;
}

void forgetTemporary(const std::filesystem::path& temp)
{
    Temporaries& all = temporaries();
    std::lock_guard lock(all.mutex);
    all.names.erase(temp.native());
}

void removeTemporary(const std::filesystem::path& temp)
{
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    forgetTemporary(temp);
}

/// A file being written for `path`: its destination (see writeDestination), the temporary file
/// of a new name beside it and its open descriptor (-1 when none could be made, `error` saying
/// why). open(O_EXCL) with mode 0666 rather than mkstemp: a new file gets the user's umask like
/// any file they save, and no process-wide umask juggling is needed; an existing file's
/// permission bits carry over.
struct Temporary {
    std::filesystem::path destination;
    std::filesystem::path temp;
    int fd = -1;
    std::optional<mode_t> mode;
    std::error_code error;
};

Temporary createTemporaryFor(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter{0};
    Temporary made;
    made.destination = writeDestination(path, made.error);
    if (made.error)
        return made;
    struct stat info {};
    if (::stat(made.destination.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        made.mode = info.st_mode & 07777;
    Temporaries& all = temporaries();
    for (int attempt = 0; attempt < 100 && made.fd < 0; ++attempt) {
        made.temp = made.destination;
        made.temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        std::lock_guard lock(all.mutex); // a removal at exit sees the name once it exists
        if (all.closed) {
            made.error = std::make_error_code(std::errc::operation_canceled);
            break;
        }
        made.fd = ::open(made.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (made.fd >= 0) {
            all.names.insert(made.temp.native());
        } else if (errno != EEXIST) {
            made.error = systemError(errno);
            break;
        }
    }
    if (made.fd >= 0 && made.mode)
        ::fchmod(made.fd, *made.mode);
    return made;
}

/// Renames the finished temporary file over its destination.
std::error_code renameIntoPlace(const std::filesystem::path& temp,
                                const std::filesystem::path& destination)
{
    if (std::rename(temp.c_str(), destination.c_str()) != 0)
        return systemError(errno);
    forgetTemporary(temp);
    return {};
}

} // namespace

std::error_code make_error_code(WriteRefusal refusal)
{
    static const WriteRefusalCategory category;
    return std::error_code(static_cast<int>(refusal), category);
}

std::filesystem::path writeDestination(const std::filesystem::path& path, std::error_code& error)
{
    error.clear();
    std::filesystem::path at = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return at; // a new name; a missing folder fails when the file is made
            error = systemError(errno);
            return {};
        }
        if (S_ISREG(info.st_mode))
            return at;
        if (!S_ISLNK(info.st_mode)) {
            error = S_ISDIR(info.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                                          : make_error_code(WriteRefusal::NotRegularFile);
            return {};
        }
        std::filesystem::path target = std::filesystem::read_symlink(at, error);
        if (error)
            return {};
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return {};
}

std::error_code writeProblem(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path destination = writeDestination(path, error);
    if (error)
        return error;
    std::filesystem::path folder = destination.parent_path();
    if (folder.empty())
        folder = ".";
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return systemError(errno);
    if (!S_ISDIR(info.st_mode))
        return std::make_error_code(std::errc::not_a_directory);
    if (::access(folder.c_str(), W_OK) != 0)
        return systemError(errno);
    return {};
}

bool writeThroughTemporary(const std::filesystem::path& path,
                           const std::function<bool(const std::filesystem::path& temporary)>& write,
                           std::error_code* error)
{
    Temporary made = createTemporaryFor(path);
    const auto report = [&](std::error_code why) {
        if (error)
            *error = why;
        return false;
    };
    if (made.fd < 0)
        return report(made.error);
    ::close(made.fd);
    try {
        if (!write(made.temp)) {
            removeTemporary(made.temp);
            return report({});
        }
    } catch (...) {
        removeTemporary(made.temp);
        throw;
    }
    // The writer may have made the file anew under the temporary name.
    if (made.mode)
        ::chmod(made.temp.c_str(), *made.mode);
    if (const std::error_code failed = renameIntoPlace(made.temp, made.destination)) {
        removeTemporary(made.temp);
        return report(failed);
    }
    if (error)
        error->clear();
    return true;
}

bool createFileOnce(const std::filesystem::path& path,
                    const std::function<bool(const std::filesystem::path& temporary)>& fill,
                    std::error_code& error)
{
    bool filled = false;
    std::error_code linked;
    writeThroughTemporary(
        path,
        [&](const std::filesystem::path& temporary) {
            if (!fill(temporary))
                return false;
            filled = true;
            // A hard link fails where the name is taken, which a rename would overwrite.
            std::filesystem::create_hard_link(temporary, path, linked);
            if (linked == std::errc::file_exists)
                linked.clear(); // made by someone else meanwhile: theirs stands
            return false;       // the temporary name goes either way
        },
        &error);
    if (!filled)
        return false;
    error = linked;
    return !linked;
}

void removeUnfinishedTemporaryFiles()
{
    Temporaries& all = temporaries();
    std::lock_guard lock(all.mutex);
    for (const std::string& name : all.names)
        ::unlink(name.c_str());
    all.names.clear();
    all.closed = true;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    AtomicFileWriter writer(path);
    return writer.write(bytes) && writer.commit();
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path)
    : m_path(std::move(path))
{
    Temporary made = createTemporaryFor(m_path);
    m_fd = made.fd;
    m_tempPath = std::move(made.temp);
    m_path = std::move(made.destination);
    if (m_fd < 0)
        fail(made.error);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        removeTemporary(m_tempPath);
    }
}

void AtomicFileWriter::fail(std::error_code error)
{
    if (!m_failed)
        m_error = error;
    m_failed = true;
}

bool AtomicFileWriter::flushBuffer()
{
    const char* p = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(systemError(errno));
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    m_buffer.clear();
    return !m_failed;
}

bool AtomicFileWriter::write(std::string_view bytes)
{
    if (m_failed || m_fd < 0)
        return false;
    constexpr std::size_t kBufferSize = 1 << 20;
    if (m_buffer.size() + bytes.size() > kBufferSize && !flushBuffer())
        return false;
    if (bytes.size() >= kBufferSize) {
        m_buffer.assign(bytes);
        return flushBuffer();
    }
    m_buffer.append(bytes);
    return true;
}

bool AtomicFileWriter::commit()
{
    if (m_fd < 0)
        return false;
    // No fsync: exports write thousands of files, and a crash, not a power cut, is the risk.
    bool ok = !m_failed && flushBuffer();
    if (::close(m_fd) != 0 && ok) {
        fail(systemError(errno));
        ok = false;
    }
    m_fd = -1;
    if (ok) {
        if (const std::error_code failed = renameIntoPlace(m_tempPath, m_path)) {
            fail(failed);
            ok = false;
        }
    }
    if (!ok)
        removeTemporary(m_tempPath);
    return ok;
}

} // namespace qorvane
