/*
 * Wraps a POSIX descriptor, either opened here and owned or borrowed and left open. After open()
 * or borrow(), check() decides whether pread may be used. That is so only for a regular file, and
 * offsets then count from where the descriptor stood at that moment. read() and readAt() retry
 * only on EINTR.
 */
#include "import/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvane {

InputFile::~InputFile()
{
    // A borrowed descriptor such as standard input belongs to its owner and is not closed.
    if (m_owned && m_fd >= 0)
        ::close(m_fd);
}

ImportError InputFile::open(const std::filesystem::path& path)
{
    // O_CLOEXEC keeps the descriptor out of any program started while it is open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ImportError::CannotOpen;
    m_fd = fd;
    m_owned = true;
    return check();
}

ImportError InputFile::borrow(int fd)
{
    m_fd = fd;
    m_owned = false;
    return check();
}

ImportError InputFile::check()
{
    // fstat failing is CannotRead. A folder is CannotOpen. FIFOs and devices return None but stay
    // sequential only.
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return ImportError::CannotRead;
    if (S_ISDIR(st.st_mode))
        return ImportError::CannotOpen;
    if (S_ISREG(st.st_mode)) {
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        // A borrowed descriptor may already have been read. For a 1000-byte file at offset 200,
        // m_base is 200 and m_size is 800, so readAt(0) reads byte 200.
        const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
        // A position past the end, as when the file shrank, leaves the file non-positional.
        if (at >= 0 && at <= st.st_size) {
            m_regular = true;
            m_base = static_cast<std::uint64_t>(at);
            m_size = static_cast<std::uint64_t>(st.st_size - at);
        }
    }
    return ImportError::None;
}

ImportError InputFile::read(char* into, std::size_t size, std::size_t& got)
{
    got = 0;
    if (m_fd < 0)
        return ImportError::CannotRead;
    for (;;) {
        // 0 means the end. A short count is normal for pipes.
        const ssize_t n = ::read(m_fd, into, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return ImportError::None;
        }
        if (errno != EINTR)
            return ImportError::CannotRead;
    }
}

bool InputFile::positional(std::uint64_t& size) const
{
    size = m_size;
    return m_regular;
}

ImportError InputFile::readAt(std::uint64_t offset, char* into, std::size_t size, std::size_t& got)
{
    got = 0;
    if (!m_regular)
        return ImportError::CannotRead;
    for (;;) {
        // pread leaves the descriptor's offset alone, so read() and readAt() do not disturb each
        // other.
        const ssize_t n = ::pread(m_fd, into, size, static_cast<off_t>(m_base + offset));
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return ImportError::None;
        }
        if (errno != EINTR)
            return ImportError::CannotRead;
    }
}

} // namespace qorvane
