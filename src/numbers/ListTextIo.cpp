#include "numbers/ListTextIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/Encoding.h"
#include "numbers/LineBuffer.h"

namespace qorvane {
namespace {

constexpr std::size_t kPiece = std::size_t(4) << 20;

bool isAscii(const char* data, std::size_t size)
{
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        bits |= word;
    }
    for (; i < size; ++i)
        bits |= static_cast<unsigned char>(data[i]);
    return (bits & 0x8080808080808080ULL) == 0;
}

/// Reads through `read(char*, size) -> bytes, 0 at the end, -1 on error`.
template <typename Read> bool readItems(Read&& read, NumberList& list)
{
    std::vector<char> buffer(kPiece);
    std::size_t have = 0;
    std::size_t checked = 0; // bytes at the start already known to be ASCII
    bool eof = false;
    bool started = false;
    while (true) {
        if (have == buffer.size())
            buffer.resize(buffer.size() * 2); // a line longer than a piece
        const std::ptrdiff_t got = read(buffer.data() + have, buffer.size() - have);
        if (got < 0)
            return false;
        eof = got == 0;
        have += static_cast<std::size_t>(got);
        if (!started) {
            if (have < 3 && !eof)
                continue;
            started = true;
            if (have >= 3 && std::memcmp(buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
                std::memmove(buffer.data(), buffer.data() + 3, have - 3);
                have -= 3;
            }
        }
        if (!isAscii(buffer.data() + checked, have - checked)) {
            // Everything before was ASCII, which reads the same in every encoding we accept:
            // decode the rest as a whole.
            std::string rest(buffer.data(), have);
            while (!eof) {
                const std::size_t at = rest.size();
                rest.resize(at + kPiece);
                const std::ptrdiff_t more = read(rest.data() + at, kPiece);
                if (more < 0)
                    return false;
                rest.resize(at + static_cast<std::size_t>(more));
                eof = more == 0;
            }
            std::vector<char>().swap(buffer);
            list.appendLines(decodeText(rest), true);
            return true;
        }
        const std::size_t used = list.appendLines(std::string_view(buffer.data(), have), eof);
        if (eof)
            return true;
        std::memmove(buffer.data(), buffer.data() + used, have - used);
        have -= used;
        checked = have;
    }
}

} // namespace

bool readLineItems(std::istream& in, NumberList& list)
{
    std::streambuf* source = in.rdbuf();
    return readItems(
        [&](char* data, std::size_t size) -> std::ptrdiff_t {
            return static_cast<std::ptrdiff_t>(
                source->sgetn(data, static_cast<std::streamsize>(size)));
        },
        list);
}

bool readLineItemsFromFile(const std::filesystem::path& path, NumberList& list)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Eleven digits and a line feed: room for a file of numbers without regrowing.
        list.reserve(list.size() + static_cast<std::size_t>(info.st_size) / 12 + 1024);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    } else if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const bool ok = readItems(
        [&](char* data, std::size_t size) -> std::ptrdiff_t {
            while (true) {
                const ssize_t got = ::read(fd, data, size);
                if (got >= 0 || errno != EINTR)
                    return got;
            }
        },
        list);
    ::close(fd);
    return ok;
}

bool writeLineItems(const NumberList& list, std::ostream& out, std::string_view lineEnd)
{
    LineBuffer lines(
        [&](std::string_view bytes) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(out);
        },
        lineEnd);
    list.forEachText([&](std::string_view t) { lines.add(t); });
    lines.flush();
    out.flush();
    return static_cast<bool>(out);
}

} // namespace qorvane
