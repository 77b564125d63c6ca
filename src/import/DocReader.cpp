#include "import/DocReader.h"

#include <vector>

#include "import/CompoundFile.h"
#include "import/ImportLimits.h"
#include "import/LittleEndian.h"

namespace qorvane {
namespace {

using le::u16;
using le::u32;

constexpr std::uint16_t kWordIdent = 0xA5EC;
constexpr std::uint16_t kFirstWord97Fib = 0x00C1;
constexpr std::uint16_t kEncrypted = 0x0100;
constexpr std::uint16_t kTable1 = 0x0200;
constexpr std::size_t kFibClxIndex = 33; // fcClx/lcbClx in FibRgFcLcb97
constexpr std::size_t kFlushBytes = 1u << 20;
// Characters of a piece decoded between two looks at the stop request.
constexpr std::uint64_t kBlockCharacters = 1u << 20;

// cp1252 at 0x80–0x9F, where it differs from Latin-1; 0 marks bytes it leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// Turns the document's characters into text: paragraph and cell marks into line feeds,
/// field codes (between the field's begin and separator marks) dropped.
class DocText {
public:
    explicit DocText(TextSink& sink)
        : m_sink(sink)
    {
    }

    void put(char32_t c)
    {
        switch (c) {
        case 0x13: // field begin: its code follows
            m_fields.push_back(true);
            ++m_openCodes;
            return;
        case 0x14: // separator: the result follows
            if (!m_fields.empty() && m_fields.back()) {
                m_fields.back() = false;
                --m_openCodes;
            }
            return;
        case 0x15: // field end
            if (!m_fields.empty()) {
                if (m_fields.back())
                    --m_openCodes;
                m_fields.pop_back();
            }
            return;
        default:
            break;
        }
        // A character is code when any field around it is still in its code: the count says so
        // without a walk over fields a hostile file may nest millions deep.
        if (m_openCodes > 0)
            return;
        if (c == 0x0D || c == 0x07 || c == 0x0B || c == 0x0C)
            c = '\n';
        appendUtf8(m_text, c);
    }

    /// One UTF-16 code unit of a Unicode piece; a surrogate pair may span two blocks of it.
    void putUnit(char32_t u)
    {
        if (m_high != 0) {
            const char32_t high = m_high;
            m_high = 0;
            if (u >= 0xDC00 && u <= 0xDFFF) {
                put(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
                return;
            }
            put(0xFFFD);
        }
        if (u >= 0xD800 && u <= 0xDBFF)
            m_high = u;
        else
            put(u >= 0xDC00 && u <= 0xDFFF ? 0xFFFD : u);
    }

    /// A piece ends: a high surrogate left open has no partner.
    void endPiece()
    {
        if (m_high != 0) {
            m_high = 0;
            put(0xFFFD);
        }
    }

    void flush(bool always)
    {
        if (always || m_text.size() >= kFlushBytes) {
            m_sink.text(m_text);
            m_text.clear();
        }
    }

private:
    TextSink& m_sink;
    std::string m_text;
    std::vector<bool> m_fields;  // open fields, innermost last: true while in its code
    std::size_t m_openCodes = 0; // how many of m_fields are true
    char32_t m_high = 0;
};

} // namespace

ImportError readDoc(const std::filesystem::path& path, TextSink& sink)
{
    CompoundFile file;
    if (ImportError error = file.open(path); error != ImportError::None)
        return error;
    const std::int64_t documentSize = file.streamSize("WordDocument");
    if (documentSize < 0)
        return ImportError::WrongFormat;

    // The FIB: FibBase, then FibRgW, FibRgLw and FibRgFcLcb, each after its count.
    std::string fib;
    const std::uint64_t fibBytes =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(documentSize), 4096);
    if (ImportError error = file.read("WordDocument", 0, fibBytes, fib); error != ImportError::None)
        return error;
    if (fib.size() < 34 || u16(fib, 0) != kWordIdent)
        return ImportError::WrongFormat;
    if (u16(fib, 2) < kFirstWord97Fib)
        return ImportError::WrongFormat; // Word 95 and older keep their text another way
    const std::uint16_t flags = u16(fib, 0x0A);
    if (flags & kEncrypted)
        return ImportError::Encrypted;
    std::size_t at = 32;
    const std::size_t csw = u16(fib, at);
    at += 2 + csw * 2;
    if (at + 2 > fib.size())
        return ImportError::Damaged;
    const std::size_t cslw = u16(fib, at);
    at += 2 + cslw * 4;
    if (at + 2 > fib.size())
        return ImportError::Damaged;
    const std::size_t cbRgFcLcb = u16(fib, at);
    at += 2;
    if (cbRgFcLcb <= kFibClxIndex || at + (kFibClxIndex + 1) * 8 > fib.size())
        return ImportError::Damaged;
    const std::uint32_t fcClx = u32(fib, at + kFibClxIndex * 8);
    const std::uint32_t lcbClx = u32(fib, at + kFibClxIndex * 8 + 4);

    const char* tableName = (flags & kTable1) ? "1Table" : "0Table";
    std::string clx;
    if (ImportError error = file.read(tableName, fcClx, lcbClx, clx); error != ImportError::None)
        return error == ImportError::WrongFormat ? ImportError::Damaged : error;

    // The CLX: property runs (Prc) to skip, then the piece table (Pcdt).
    std::size_t pos = 0;
    std::string_view plc;
    while (pos < clx.size()) {
        const auto clxt = static_cast<unsigned char>(clx[pos]);
        if (clxt == 0x01 && pos + 3 <= clx.size()) {
            pos += 3 + u16(clx, pos + 1);
        } else if (clxt == 0x02 && pos + 5 <= clx.size()) {
            const std::uint32_t lcb = u32(clx, pos + 1);
            if (lcb > clx.size() - pos - 5)
                return ImportError::Damaged;
            plc = std::string_view(clx).substr(pos + 5, lcb);
            break;
        } else {
            return ImportError::Damaged;
        }
    }
    if (plc.size() < 16 || (plc.size() - 4) % 12 != 0)
        return ImportError::Damaged;
    const std::size_t pieces = (plc.size() - 4) / 12;
    if (pieces > importlimits::kMaxDocPieces)
        return ImportError::TooLarge;
    if (u32(plc, pieces * 4) > importlimits::kMaxDocCharacters)
        return ImportError::TooLarge;
    // The last position bounds the text only when no position before it is larger: checked
    // before any piece is decoded, or a table that turns back at its end would have billions of
    // characters decoded before it is found damaged.
    for (std::size_t i = 0; i < pieces; ++i) {
        if (u32(plc, (i + 1) * 4) < u32(plc, i * 4))
            return ImportError::Damaged;
    }

    DocText text(sink);
    std::string bytes;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::uint32_t cpStart = u32(plc, i * 4);
        const std::uint32_t cpEnd = u32(plc, (i + 1) * 4);
        if (cpEnd < cpStart)
            return ImportError::Damaged;
        const std::uint32_t fcValue = u32(plc, (pieces + 1) * 4 + i * 8 + 2);
        const bool compressed = fcValue & 0x40000000u;
        const std::uint64_t fc = fcValue & 0x3FFFFFFFu;
        const std::uint64_t unit = compressed ? 1 : 2;
        const std::uint64_t count = cpEnd - cpStart;
        const std::uint64_t offset = compressed ? fc / 2 : fc;
        if (offset > static_cast<std::uint64_t>(documentSize) ||
            count * unit > static_cast<std::uint64_t>(documentSize) - offset)
            return ImportError::Damaged;
        // A piece may hold the whole text: it is read a block at a time, and a stop request
        // is heeded between blocks.
        for (std::uint64_t done = 0; done < count;) {
            const std::uint64_t n = std::min(count - done, kBlockCharacters);
            if (ImportError error =
                    file.read("WordDocument", offset + done * unit, n * unit, bytes);
                error != ImportError::None)
                return error;
            if (compressed) {
                for (char b : bytes) {
                    auto c = static_cast<unsigned char>(b);
                    char16_t u = c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c;
                    text.put(u == 0 ? c : u);
                }
            } else {
                for (std::size_t k = 0; k + 1 < bytes.size(); k += 2)
                    text.putUnit(u16(bytes, k));
            }
            done += n;
            text.flush(false);
            if (sink.stopRequested())
                return ImportError::Stopped;
        }
        text.endPiece();
    }
    text.flush(true);
    return ImportError::None;
}

} // namespace qorvane
