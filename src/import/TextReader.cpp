#include "import/TextReader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "import/Utf8Check.h"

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

    bool seek(std::uint64_t offset) override
    {
        m_at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, m_bytes.size()));
        return true;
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

/// How much of `bytes` is whole UTF-8 characters: all of it, less a character its end cuts.
std::size_t wholeUtf8(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(n, 4); ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if (c < 0x80)
            return n;
        if (c >= 0xC0) {
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return length > back ? n - back : n;
        }
    }
    return n; // no lead byte: not UTF-8, which the check finds anyway
}

/// Whether `rest`, then all that `source` still holds, is UTF-8: read a block at a time, a
/// character cut by a block's end carried over to the next.
ImportError restIsUtf8(std::string_view rest, ByteSource& source, bool& utf8)
{
    std::size_t whole = wholeUtf8(rest);
    utf8 = isUtf8(rest.substr(0, whole));
    if (!utf8)
        return ImportError::None;
    Buffer block;
    block.filled = rest.size() - whole;
    std::memcpy(block.bytes.data(), rest.data() + whole, block.filled);
    for (;;) {
        if (ImportError error = block.fill(source); error != ImportError::None)
            return error;
        if (!block.more) {
            utf8 = isUtf8(block.view()); // a character cut by the end is not UTF-8
            return ImportError::None;
        }
        whole = wholeUtf8(block.view());
        if (!isUtf8(block.view().substr(0, whole))) {
            utf8 = false;
            return ImportError::None;
        }
        block.drop(whole);
    }
}

/// The encoding of a text that opens with `head` (all of it, unless `more`), the rest in
/// `source`: detectEncoding over the first megabyte, and UTF-8 only if all of it is UTF-8.
ImportError encodingOf(std::string_view head, bool more, ByteSource& source, TextEncoding& encoding)
{
    if (!more && head.size() <= kSample) {
        encoding = detectEncoding(head);
        return ImportError::None;
    }
    const std::string_view sample = head.substr(0, wholeUtf8(head.substr(0, kSample)));
    encoding = detectEncoding(sample);
    if (!isUtf8Encoding(encoding))
        return ImportError::None;
    bool utf8 = true;
    const std::string_view rest = head.substr(sample.size());
    if (!more) {
        utf8 = isUtf8(rest);
    } else if (source.seek(head.size())) {
        // A file is read to its end first, and then again from where the head ends.
        if (ImportError error = restIsUtf8(rest, source, utf8); error != ImportError::None)
            return error;
        if (!source.seek(head.size()))
            return ImportError::CannotRead;
    } else {
        // A pipe cannot be read twice: what it has sent so far decides.
        utf8 = isUtf8(rest.substr(0, wholeUtf8(rest)));
    }
    if (!utf8) {
        // What detectEncoding says of a text that is not UTF-8 after all: its other tests look
        // at the first megabyte only, and a byte that UTF-8 never holds rules UTF-8 out.
        std::string probe(head.substr(0, kSample));
        probe += '\xFF';
        encoding = detectEncoding(probe);
    }
    return ImportError::None;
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
    TextEncoding encoding = TextEncoding::Utf8;
    if (buffer.fillHead(source) == ImportError::None)
        encodingOf(buffer.view(), buffer.more, source, encoding);
    return encoding;
}

ImportError readTextFrom(ByteSource& source, TextSink& sink)
{
    Buffer buffer;
    if (ImportError error = buffer.fillHead(source); error != ImportError::None)
        return error;
    TextEncoding encoding = TextEncoding::Utf8;
    if (ImportError error = encodingOf(buffer.view(), buffer.more, source, encoding);
        error != ImportError::None)
        return error;
    bool first = true;
    for (;;) {
        const std::size_t cut =
            buffer.more ? safeCut(buffer.view(), encoding, buffer.full()) : buffer.filled;
        if (cut > 0) {
            if (sink.stopRequested())
                return ImportError::Stopped;
            std::string_view piece = buffer.view().substr(0, cut);
            if (first && encoding == TextEncoding::Utf8Bom)
                piece.remove_prefix(std::min<std::size_t>(3, piece.size()));
            first = false;
            // A U+FEFF that happens to open a later UTF-16 piece is dropped like a BOM: it is
            // invisible either way.
            if (isUtf8Encoding(encoding))
                sink.text(piece);
            else
                sink.text(toUtf8(piece, encoding));
            buffer.drop(cut);
        }
        if (!buffer.more)
            return ImportError::None;
        if (ImportError error = buffer.fill(source); error != ImportError::None)
            return error;
    }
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
