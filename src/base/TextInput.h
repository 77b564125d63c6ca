#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/Encoding.h"

namespace qorvane {

/// The text of a command's input: a file, a FIFO, a device, standard input or another stream,
/// read a block at a time and decoded at the edge by a TextDecoder, so that every command sees
/// UTF-8 whatever the encoding and no input is ever held whole.
class TextInput {
public:
    TextInput() = default;
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    /// Opens `file`, or standard input for "" and "-": the process's own is read with read(2),
    /// which hands on what a pipe has sent so far (a stream's read waits for its buffer to
    /// fill); any other stream (a test's) through its buffer. A FIFO waits here for its writer.
    /// False for what cannot be opened or is a folder.
    bool open(const std::string& file, std::istream& in);

    /// The next stretch of text: the last `keep` bytes of the previous stretch, then what the
    /// next read brought. The view lasts until the next call.
    std::string_view next(std::size_t keep);

    /// Whether the last stretch returned ends the text.
    bool atEnd() const { return m_end; }
    /// Whether a read failed; the text ends there.
    bool failed() const { return m_failed; }
    /// Why open or the last read failed (is_a_directory for a folder), for the message.
    std::error_code error() const { return m_error; }
    /// The size of a regular file, 0 for anything else: room to make before reading.
    std::uint64_t regularFileSize() const { return m_regularSize; }
    /// The bytes read so far, before decoding.
    std::uint64_t bytesRead() const { return m_bytesRead; }

    /// Bytes asked of each read.
    static constexpr std::size_t kBlock = std::size_t(4) << 20;

private:
    std::ptrdiff_t readSome(char* into, std::size_t size);

    int m_fd = -1;
    bool m_ownsFd = false;
    std::istream* m_stream = nullptr;
    std::uint64_t m_regularSize = 0;
    std::uint64_t m_bytesRead = 0;
    std::vector<char> m_buffer;
    std::size_t m_size = 0; // bytes of the last stretch
    bool m_end = false;
    bool m_failed = false;
    std::error_code m_error;
    TextDecoder m_decoder;
    std::string m_scratch;
};

} // namespace qorvane
