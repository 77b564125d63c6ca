/*
 * Turns a command's input into a stream of UTF-8 stretches. open picks the source: a named file
 * through a descriptor it owns, the process's standard input through descriptor 0, or any other
 * stream through its buffer. It refuses folders and records a regular file's size. Each call to
 * next then reads one block, passes it through m_decoder, and packs the decoded text after the
 * bytes the caller kept, so open must succeed before next is called.
 */
#include "base/TextInput.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvane {

TextInput::~TextInput()
{
    // Only a descriptor that open made itself is closed; standard input is left to the process.
    if (m_ownsFd && m_fd >= 0)
        ::close(m_fd);
}

bool TextInput::open(const std::string& file, std::istream& in)
{
    // Opening a folder read-only succeeds on POSIX, so only the fstat check below can refuse one.
    if (!file.empty() && file != "-") {
        m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = std::error_code(errno, std::generic_category());
            return false;
        }
        m_ownsFd = true;
    } else if (in.rdbuf() == std::cin.rdbuf()) {
        m_fd = STDIN_FILENO;
    } else {
        // No descriptor here, so there is no fstat check, and regularFileSize stays 0.
        m_stream = &in;
        return true;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        m_error = std::error_code(errno, std::generic_category());
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        m_error = std::make_error_code(std::errc::is_a_directory);
        return false;
    }
    // FIFOs and devices leave m_regularSize at 0. The read-ahead advice is only a hint, and its
    // result is not checked.
    if (S_ISREG(info.st_mode)) {
        m_regularSize = static_cast<std::uint64_t>(info.st_size);
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return true;
}

std::ptrdiff_t TextInput::readSome(char* into, std::size_t size)
{
    if (m_stream)
        return static_cast<std::ptrdiff_t>(
            m_stream->rdbuf()->sgetn(into, static_cast<std::streamsize>(size)));
    for (;;) {
        const ssize_t got = ::read(m_fd, into, size);
        // A read that a signal interrupts is tried again. 0 means end of input, and -1 leaves
        // errno for next to record.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

std::string_view TextInput::next(std::size_t keep)
{
    // On the first call m_size is 0, so any `keep` becomes 0.
    keep = std::min(keep, m_size);
    // After the end or a failure, every later call returns an empty view.
    if (m_end || m_failed) {
        m_end = true;
        return {};
    }
    // memmove, since the kept tail and the buffer's front can overlap.
    if (keep > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_size - keep, keep);
    // There is room for the kept bytes plus a whole block; the buffer only grows.
    if (m_buffer.size() < keep + kBlock)
        m_buffer.resize(keep + kBlock);
    char* fresh = m_buffer.data() + keep;
    const std::ptrdiff_t got = readSome(fresh, kBlock);
    if (got < 0) {
        // A test's stream sets no errno: it fails without a reason.
        if (!m_stream)
            m_error = std::error_code(errno, std::generic_category());
        m_failed = true;
        m_end = true;
        m_size = 0;
        return {};
    }
    // A read of 0 bytes tells the decoder that this is the last piece, so it can hand out whatever
    // it still holds.
    m_end = got == 0;
    m_bytesRead += static_cast<std::uint64_t>(got);
    // Text that needs no change stays where it was read; the rest of the piece's text, once a
    // stretch of it differs (a BOM left out, a converted line, a line held from the last piece),
    // is gathered and copied in after it.
    std::size_t inPlace = 0;
    bool gathering = false;
    m_scratch.clear();
    m_decoder.decode(std::string_view(fresh, static_cast<std::size_t>(got)), m_end,
                     [&](std::string_view text) {
                         if (!gathering && text.data() == fresh + inPlace) {
                             inPlace += text.size();
                             return;
                         }
                         gathering = true;
                         m_scratch.append(text);
                     });
    // Example: keep 10, a read of 50, and the decoder hands back 40 bytes in place and then 12
    // gathered bytes, giving m_size 62.
    m_size = keep + inPlace + m_scratch.size();
    // Decoding can hand back more bytes than were read, which would overrun keep + kBlock.
    if (m_buffer.size() < m_size)
        m_buffer.resize(m_size);
    if (!m_scratch.empty())
        std::memcpy(m_buffer.data() + keep + inPlace, m_scratch.data(), m_scratch.size());
    return std::string_view(m_buffer.data(), m_size);
}

} // namespace qorvane
