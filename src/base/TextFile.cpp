#include "base/TextFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace qorvane {

std::optional<std::string> readFileBytes(const std::filesystem::path& path, std::error_code* error)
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
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        bytes.reserve(static_cast<std::size_t>(info.st_size) + kBlock);
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kBlock);
        const ssize_t got = ::read(fd, bytes.data() + at, kBlock);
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

/// Creates a file of a new name beside `path` and returns its name and open descriptor
/// (-1 when none could be made). open(O_EXCL) with mode 0666 rather than mkstemp: the file gets
/// the user's umask like any file they save, and no process-wide umask juggling is needed.
std::pair<std::filesystem::path, int> createTemporaryBeside(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path;
        temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return {temp, fd};
}

} // namespace

bool writeThroughTemporary(const std::filesystem::path& path,
                           const std::function<bool(const std::filesystem::path& temporary)>& write)
{
    auto [temp, fd] = createTemporaryBeside(path);
    if (fd < 0)
        return false;
    ::close(fd);
    bool ok = false;
    try {
        ok = write(temp) && std::rename(temp.c_str(), path.c_str()) == 0;
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        throw;
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
    }
    return ok;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    AtomicFileWriter writer(path);
    return writer.write(bytes) && writer.commit();
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path)
    : m_path(std::move(path))
{
    std::tie(m_tempPath, m_fd) = createTemporaryBeside(m_path);
    m_failed = m_fd < 0;
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        std::error_code ec;
        std::filesystem::remove(m_tempPath, ec);
    }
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
            m_failed = true;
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
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok)
        ok = std::rename(m_tempPath.c_str(), m_path.c_str()) == 0;
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(m_tempPath, ec);
    }
    return ok;
}

} // namespace qorvane
