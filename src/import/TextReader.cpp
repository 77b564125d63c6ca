#include "import/TextReader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "import/LineStretches.h"
#include "base/Utf8Check.h"

namespace qorvane {
namespace {

constexpr std::size_t kPiece = 4u << 20;
// One read(2) takes at most this much: the bytes are checked and scanned while they are still
// in the processor's cache, which a read of a whole piece would have left.
constexpr std::size_t kRead = 256u << 10;
// detectEncoding guesses from the start of a text; this much of it decides.
constexpr std::size_t kSample = 1u << 20;

bool isUtf8Encoding(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8Bom;
}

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
        while (more && filled <= kSample) {
            if (ImportError error = fill(source); error != ImportError::None)
                return error;
        }
        return ImportError::None;
    }

    void drop(std::size_t n)
    {
        std::memmove(bytes.data(), bytes.data() + n, filled - n);
        filled -= n;
    }
};

/// The encoding of a text that opens with `head` (all of it, unless `more`): detectEncoding over
/// the first megabyte, and UTF-8 only if all of the head is UTF-8. The rest is not looked at
/// here: each later piece is checked as it is read (see readTextFrom).
TextEncoding encodingOf(std::string_view head, bool more)
{
    if (!more && head.size() <= kSample)
        return detectEncoding(head);
    const std::string_view sample = head.substr(0, wholeUtf8Length(head.substr(0, kSample)));
    const TextEncoding encoding = detectEncoding(sample);
    if (!isUtf8Encoding(encoding))
        return encoding;
    const std::string_view rest = head.substr(sample.size());
    if (isUtf8(more ? rest.substr(0, wholeUtf8Length(rest)) : rest))
        return encoding;
    // What detectEncoding says of a text that is not UTF-8 after all: its other tests look at the
    // first megabyte only, and a byte that UTF-8 never holds rules UTF-8 out.
    std::string probe(head.substr(0, kSample));
    probe += '\xFF';
    return detectEncoding(probe);
}

/// Where a piece of `bytes` in `encoding` may end without cutting a character: anywhere in
/// UTF-8 (stretches join), after a line feed for GB18030 (never part of a multibyte
/// character), between code units outside a surrogate pair for UTF-16. 0 when the piece should
/// wait for more bytes; a full buffer without a line feed is cut anyway, and iconv marks the
/// split character.
std::size_t safeCut(std::string_view bytes, TextEncoding encoding, bool full)
{
    if (isUtf8Encoding(encoding))
        return bytes.size();
    if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) {
        std::size_t cut = bytes.size() & ~std::size_t{1};
        const std::size_t high = encoding == TextEncoding::Utf16Le ? 1 : 0;
        if (cut >= 2) {
            auto b = static_cast<unsigned char>(bytes[cut - 2 + high]);
            if (b >= 0xD8 && b <= 0xDB)
                cut -= 2;
        }
        return cut;
    }
    const std::size_t lf = bytes.rfind('\n');
    if (lf != std::string_view::npos)
        return lf + 1;
    return full ? bytes.size() : 0;
}

} // namespace

TextEncoding textEncodingOf(std::string_view bytes)
{
    MemorySource source(bytes);
    Buffer buffer;
    if (buffer.fillHead(source) != ImportError::None)
        return TextEncoding::Utf8;
    return encodingOf(buffer.view(), buffer.more);
}

namespace {

/// Reads the rest of a text after its head and decodes it, handing each piece of UTF-8 to
/// `emit`, which returns false to stop.
template <typename Emit>
ImportError decodePieces(Buffer& buffer, ByteSource& source, TextEncoding encoding, Emit&& emit)
{
    bool first = true;
    for (;;) {
        std::size_t cut = buffer.filled;
        if (isUtf8Encoding(encoding))
            cut = buffer.more ? wholeUtf8Length(buffer.view()) : buffer.filled;
        else if (buffer.more)
            cut = safeCut(buffer.view(), encoding, buffer.full());
        if (cut > 0) {
            std::string_view piece = buffer.view().substr(0, cut);
            const std::size_t bom =
                first && encoding == TextEncoding::Utf8Bom ? std::min<std::size_t>(3, cut) : 0;
            piece.remove_prefix(bom);
            first = false;
            if (isUtf8Encoding(encoding) && !isUtf8(piece)) {
                // A text that looked like UTF-8 and is not, from some line on (a GBK file
                // whose first megabyte is ASCII, say): that line and the rest are read as
                // GB18030, the fallback for text that is not UTF-8.
                const std::size_t bad = validUtf8Length(piece);
                const std::size_t newline = piece.substr(0, bad).rfind('\n');
                const std::size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
                if (lineStart > 0 && !emit(piece.substr(0, lineStart)))
                    return ImportError::Stopped;
                buffer.drop(bom + lineStart);
                encoding = TextEncoding::Gb18030;
                continue;
            }
            // A U+FEFF that happens to open a later UTF-16 piece is dropped like a BOM: it is
            // invisible either way.
            const bool handedOn =
                isUtf8Encoding(encoding) ? emit(piece) : emit(toUtf8(piece, encoding));
            if (!handedOn)
                return ImportError::Stopped;
            buffer.drop(cut);
        }
        if (!buffer.more)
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

/// Decodes the rest of a text from `buffer` and `source` as `encoding` and hands it to `sink`.
ImportError readPieces(Buffer& buffer, ByteSource& source, TextEncoding encoding, TextSink& sink)
{
    if (!buffer.more || std::thread::hardware_concurrency() < 2) {
        return decodePieces(buffer, source, encoding, [&](std::string_view piece) {
            if (sink.stopRequested())
                return false;
            sink.text(piece);
            return true;
        });
    }
    // A text longer than its head is read and decoded on a thread of its own while this one
    // hands the pieces to the sink: the two halves of the work overlap.
    PieceQueue queue;
    std::exception_ptr failure; // what the reading thread threw (out of memory, say)
    std::jthread reader([&] {
        try {
            queue.finish(decodePieces(buffer, source, encoding,
                                      [&](std::string_view piece) { return queue.push(piece); }));
        } catch (...) {
            failure = std::current_exception();
            queue.finish(ImportError::CannotRead);
        }
    });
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
    const TextEncoding encoding = encodingOf(buffer.view(), buffer.more);
    // A large UTF-8 file whose receiver works line by line is worked on by several threads.
    LineWork* work = sink.lineWork();
    std::uint64_t size = 0;
    if (work && buffer.more && isUtf8Encoding(encoding) && source.positional(size) &&
        worthStretches(size)) {
        const std::uint64_t start = encoding == TextEncoding::Utf8Bom ? 3 : 0;
        const StretchesRead read = readLineStretches(source, start, sink, *work);
        if (read.whole)
            return read.error;
        // The rest from a line start, in order, as the UTF-8 it has been so far.
        SourceFrom rest(source, read.end);
        Buffer restBuffer;
        return readPieces(restBuffer, rest, TextEncoding::Utf8, sink);
    }
    return readPieces(buffer, source, encoding, sink);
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
