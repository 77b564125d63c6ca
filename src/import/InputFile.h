#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "import/ImportError.h"

namespace qorvane {

/// Bytes that arrive a block at a time: a file, a pipe, standard input, a text in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    /// Reads at most `size` bytes into `into` and sets `got` to how many came, 0 at the end.
    /// Waits only for the first byte, so text from a pipe is handed on as it arrives.
    virtual ImportError read(char* into, std::size_t size, std::size_t& got) = 0;

    /// Whether the bytes can also be read at any place (a regular file): then `size` is how
    /// many there were from where reading started when it was opened.
    virtual bool positional(std::uint64_t& size) const
    {
        (void)size;
        return false;
    }

    /// Reads at most `size` bytes from `offset` (counted from where reading started), without
    /// moving the place read() reads from. Only for a positional source.
    virtual ImportError readAt(std::uint64_t offset, char* into, std::size_t size, std::size_t& got)
    {
        (void)offset;
        (void)into;
        (void)size;
        got = 0;
        return ImportError::CannotRead;
    }
};

/// A file read with read(2) in the caller's blocks: a regular file, a FIFO, a device or a pipe
/// inherited as standard input. Nothing is mapped, so a file cut short while it is read just
/// ends early.
class InputFile : public ByteSource {
public:
    InputFile() = default;
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Opens `path`: CannotOpen for a folder or anything else that cannot be read as a stream
    /// of bytes. A FIFO waits here for its writer, as any reader of one does.
    ImportError open(const std::filesystem::path& path);

    /// Reads an open descriptor (standard input), which stays open afterwards.
    ImportError borrow(int fd);

    ImportError read(char* into, std::size_t size, std::size_t& got) override;
    bool positional(std::uint64_t& size) const override;
    ImportError readAt(std::uint64_t offset, char* into, std::size_t size,
                       std::size_t& got) override;

private:
    int m_fd = -1;
    bool m_owned = false;
    bool m_regular = false;
    std::uint64_t m_base = 0; // where reading started: standard input may have been read before
    std::uint64_t m_size = 0;

    ImportError check();
};

} // namespace qorvane
