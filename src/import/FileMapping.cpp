/*
 * Gives a file's bytes as one view: a non-empty regular file is mapped read-only and private,
 * anything else, or a map that fails, is read whole into m_buffer. release drops pages of a
 * mapping that have been read and does nothing when the bytes came from the buffer.
 */
#include "import/FileMapping.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvane {
namespace {

// Closes the descriptor on every return from open; a mapping stays valid after its descriptor is
// closed.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

FileMapping::~FileMapping()
{
    if (m_map)
        ::munmap(m_map, m_mapSize);
}

void FileMapping::release(std::string_view piece) const
{
    if (!m_map || piece.empty())
        return;
    static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto begin = reinterpret_cast<std::uintptr_t>(piece.data());
    auto end = begin + piece.size();
    // Only whole pages inside the piece are dropped: begin rounds up, end rounds down. With
    // 4096-byte pages, a piece from 5000 to 13000 drops 8192 to 12288 only.
    begin = (begin + pageSize - 1) & ~(pageSize - 1);
    end &= ~(pageSize - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

ImportError FileMapping::open(const std::filesystem::path& path)
{
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return ImportError::CannotOpen;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return ImportError::CannotRead;
    if (S_ISDIR(st.st_mode))
        return ImportError::CannotOpen;
    if (S_ISREG(st.st_mode)) {
        // An empty regular file leaves bytes() empty and succeeds, since a mapping of zero bytes
        // cannot be made.
        if (st.st_size == 0)
            return ImportError::None;
        m_mapSize = static_cast<std::size_t>(st.st_size);
        void* map = ::mmap(nullptr, m_mapSize, PROT_READ, MAP_PRIVATE, file.fd, 0);
        if (map != MAP_FAILED) {
            m_map = map;
            ::madvise(m_map, m_mapSize, MADV_SEQUENTIAL);
            m_view = std::string_view(static_cast<const char*>(m_map), m_mapSize);
            return ImportError::None;
        }
        m_mapSize = 0;
    }
    // Not mappable: read it whole.
    char chunk[1 << 16];
    for (;;) {
        ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried rather than taken as an error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ImportError::CannotRead;
        if (n == 0)
            break;
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
    m_view = m_buffer;
    return ImportError::None;
}

} // namespace qorvane
