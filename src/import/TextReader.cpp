#include "import/TextReader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/Utf8Check.h"
#include "import/LineStretches.h"
#include "import/ReaderThreads.h"

namespace qorvane {
namespace {

// One read(2) takes at most this much: the bytes are decoded and scanned while they are still
// in the processor's cache.
constexpr std::size_t kRead = 256u << 10;
// The start of a text read before the rest: it tells UTF-16, and whether the text is long
// enough for the threads.
constexpr std::size_t kHead = 1u << 20;
constexpr std::size_t kPiece = kHead + kRead;

/// A text in memory, read like a file.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes)
        : m_bytes(bytes)
    {
    }

    ImportError read(char* into, std::size_t size, std::size_t& got) override
    {
        got = std::min(size, m_bytes.size() - m_at);
        if (got > 0)
            std::memcpy(into, m_bytes.data() + m_at, got);
        m_at += got;
        return ImportError::None;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

/// The text's bytes in hand: a buffer of one piece, filled from the source.
struct Buffer {
    /// Left uninitialised: a small input touches only the pages it fills, so a short command
    /// does not pay for the whole piece.
    struct Bytes {
        std::unique_ptr<char[]> memory{new char[kPiece]};
        char* data() const { return memory.get(); }
        static constexpr std::size_t size() { return kPiece; }
    };
    Bytes bytes;
    std::size_t filled = 0;
    bool more = true; // the source may hold more

    std::string_view view() const { return std::string_view(bytes.data(), filled); }
    bool full() const { return filled == bytes.size(); }

    ImportError fill(ByteSource& source)
    {
        if (full())
            return ImportError::None; // a read of nothing would look like the end
        std::size_t got = 0;
        const ImportError error =
            source.read(bytes.data() + filled, std::min(bytes.size() - filled, kRead), got);
        filled += got;
        more = error == ImportError::None && got > 0;
        return error;
    }

    /// Reads until the buffer holds more than a sample, or the whole text.
    ImportError fillHead(ByteSource& source)
    {
        while (more && filled <= kHead) {
            if (ImportError error = fill(source); error != ImportError::None)
                return error;
        }
        return ImportError::None;
    }
};

} // namespace

TextEncoding textEncodingOf(std::string_view bytes)
{
    const std::string_view head = bytes.substr(0, kHead);
    return detectEncoding(head.size() < bytes.size() ? head.substr(0, wholeUtf8Length(head))
                                                     : head);
}

namespace {

/// Decodes a text from what `buffer` holds on, reading the rest from `source`, and hands each
/// stretch of UTF-8 to `emit`, which returns false to stop.
template <typename Emit>
ImportError decodePieces(Buffer& buffer, ByteSource& source, TextDecoder& decoder, Emit&& emit)
{
    for (;;) {
        const bool final = !buffer.more;
        bool stopped = false;
        decoder.decode(buffer.view(), final,
                       [&](std::string_view piece) { stopped = stopped || !emit(piece); });
        if (stopped)
            return ImportError::Stopped;
        buffer.filled = 0;
        if (final)
            return ImportError::None;
        if (ImportError error = buffer.fill(source); error != ImportError::None)
            return error;
    }
}

/// Decoded pieces on their way from the reading thread to the sink's: a few at most, so that
/// memory stays bounded however fast the reading runs ahead.
class PieceQueue {
public:
    /// False once the sink's side has stopped.
    bool push(std::string_view piece)
    {
        std::unique_lock lock(m_mutex);
        if (m_queued >= kMaxQueued) {
            // Woken once the queue is half empty, not for each piece taken.
            m_readerWaits = true;
            m_space.wait(lock, [&] { return m_queued <= kMaxQueued / 2 || m_stopped; });
            m_readerWaits = false;
        }
        if (m_stopped)
            return false;
        std::string item;
        if (!m_spare.empty()) {
            item = std::move(m_spare.back());
            m_spare.pop_back();
        }
        item.assign(piece);
        m_queued += item.size();
        m_pieces.push_back(std::move(item));
        // Only a taker that found the queue empty waits.
        if (m_pieces.size() == 1)
            m_ready.notify_one();
        return true;
    }

    void finish(ImportError error)
    {
        std::lock_guard lock(m_mutex);
        m_error = error;
        m_finished = true;
        m_ready.notify_one();
    }

    /// The next piece, or false once the reading has finished and every piece is taken. The
    /// piece handed in goes back for reuse.
    bool pop(std::string& piece)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_pieces.empty() || m_finished; });
        if (m_pieces.empty())
            return false;
        if (piece.capacity() > 0 && m_spare.size() < 2)
            m_spare.push_back(std::move(piece));
        piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_queued -= piece.size();
        if (m_readerWaits && m_queued <= kMaxQueued / 2)
            m_space.notify_one();
        return true;
    }

    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_space.notify_one();
    }

    ImportError error()
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    // Bytes waiting at most (one piece larger than this may wait alone).
    static constexpr std::size_t kMaxQueued = 4u << 20;
    std::mutex m_mutex;
    std::condition_variable m_ready; // a piece or the end is there
    std::condition_variable m_space; // a piece may be added, or the sink's side has stopped
    std::deque<std::string> m_pieces;
    std::vector<std::string> m_spare;
    std::size_t m_queued = 0;
    bool m_readerWaits = false;
    ImportError m_error = ImportError::None;
    bool m_finished = false;
    bool m_stopped = false;
};

} // namespace

namespace {

/// A positional source read on from `offset`.
class SourceFrom : public ByteSource {
public:
    SourceFrom(ByteSource& source, std::uint64_t offset)
        : m_source(source)
        , m_at(offset)
    {
    }

    ImportError read(char* into, std::size_t size, std::size_t& got) override
    {
        const ImportError error = m_source.readAt(m_at, into, size, got);
        m_at += got;
        return error;
    }

private:
    ByteSource& m_source;
    std::uint64_t m_at;
};

/// Decodes the text from `buffer` and `source` and hands it to `sink`.
ImportError readPieces(Buffer& buffer, ByteSource& source, TextDecoder& decoder, TextSink& sink)
{
    const auto inOnePass = [&] {
        return decodePieces(buffer, source, decoder, [&](std::string_view piece) {
            if (sink.stopRequested())
                return false;
            sink.text(piece);
            return true;
        });
    };
    if (!buffer.more || std::thread::hardware_concurrency() < 2)
        return inOnePass();
    // A text longer than its head is read and decoded on a thread of its own while this one
    // hands the pieces to the sink: the two halves of the work overlap.
    PieceQueue queue;
    std::exception_ptr failure; // what the reading thread threw (out of memory, say)
    std::jthread reader;
    try {
        reader = startReaderThread([&] {
            try {
                queue.finish(decodePieces(buffer, source, decoder, [&](std::string_view piece) {
                    return queue.push(piece);
                }));
            } catch (...) {
                failure = std::current_exception();
                queue.finish(ImportError::CannotRead);
            }
        });
    } catch (const std::system_error&) {
        return inOnePass(); // no thread to be had: nothing has been read on one yet
    }
    // However this thread leaves (a stop, or whatever the sink throws), the reader is told to
    // end before it is joined.
    struct StopReader {
        PieceQueue& queue;
        ~StopReader() { queue.stop(); }
    } stopReader{queue};
    std::string piece;
    while (queue.pop(piece)) {
        if (sink.stopRequested())
            return ImportError::Stopped;
        sink.text(piece);
    }
    reader.join();
    if (failure)
        std::rethrow_exception(failure);
    return queue.error();
}

} // namespace

ImportError readTextFrom(ByteSource& source, TextSink& sink)
{
    Buffer buffer;
    if (ImportError error = buffer.fillHead(source); error != ImportError::None)
        return error;
    const TextEncoding start = startingEncoding(buffer.view());
    // A large file whose receiver works line by line, UTF-8 as far as its head shows, is worked
    // on by several threads for as long as its lines are UTF-8.
    LineWork* work = sink.lineWork();
    std::uint64_t size = 0;
    const std::uint64_t from = start == TextEncoding::Utf8Bom ? 3 : 0;
    const auto headIsUtf8 = [&] {
        const std::string_view head = buffer.view().substr(from);
        return isUtf8(head.substr(0, wholeUtf8Length(head)));
    };
    if (work && buffer.more && (start == TextEncoding::Utf8 || start == TextEncoding::Utf8Bom) &&
        source.positional(size) && worthStretches(size) && headIsUtf8()) {
        const StretchesRead read = readLineStretches(source, from, sink, *work);
        if (read.whole)
            return read.error;
        // The rest from a line start, in order, as the decoder would go on after those lines.
        SourceFrom rest(source, read.end);
        Buffer restBuffer;
        TextDecoder decoder;
        decoder.resumeAtLine(read.linesBeyondAscii);
        return readPieces(restBuffer, rest, decoder, sink);
    }
    TextDecoder decoder;
    return readPieces(buffer, source, decoder, sink);
}

ImportError readTextBytes(std::string_view bytes, TextSink& sink)
{
    MemorySource source(bytes);
    return readTextFrom(source, sink);
}

ImportError readTextFile(const std::filesystem::path& path, TextSink& sink)
{
    InputFile file;
    if (ImportError error = file.open(path); error != ImportError::None)
        return error;
    return readTextFrom(file, sink);
}

} // namespace qorvane
