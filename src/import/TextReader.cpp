#include "import/TextReader.h"

#include <algorithm>

#include "import/FileMapping.h"
#include "import/MobileScanner.h"

namespace qorvane {
namespace {

constexpr std::size_t kPiece = 4u << 20;
// detectEncoding guesses from the start of a text; this much of it decides.
constexpr std::size_t kSample = 1u << 20;
constexpr std::size_t kUtf16Sample = 4096;

/// Where a piece of `bytes` in `encoding` may end at or before `limit` without cutting a
/// character: after a line feed for GB18030 (never part of a multibyte character), between
/// code units outside a surrogate pair for UTF-16.
std::size_t safeCut(std::string_view bytes, std::size_t limit, TextEncoding encoding)
{
    if (limit >= bytes.size())
        return bytes.size();
    if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be) {
        std::size_t cut = limit & ~std::size_t{1};
        const std::size_t high = encoding == TextEncoding::Utf16Le ? 1 : 0;
        auto isHighSurrogate = [&](std::size_t at) {
            auto b = static_cast<unsigned char>(bytes[at + high]);
            return b >= 0xD8 && b <= 0xDB;
        };
        if (cut >= 2 && isHighSurrogate(cut - 2))
            cut -= 2;
        return cut;
    }
    std::size_t lf = bytes.rfind('\n', limit - 1);
    // A gigantic line without breaks: cut it anyway; iconv marks the split character.
    return lf == std::string_view::npos || lf == 0 ? limit : lf + 1;
}

} // namespace

namespace {

constexpr std::size_t kWindow = 16u << 20;

/// isUtf8 a window at a time, each window cut after an ASCII byte and let go of once checked,
/// so a mapped file never sits in memory whole.
bool isUtf8InWindows(std::string_view bytes, const FileMapping* mapping)
{
    while (!bytes.empty()) {
        std::size_t cut = std::min(bytes.size(), kWindow);
        while (cut < bytes.size() && cut > 0 && static_cast<unsigned char>(bytes[cut - 1]) >= 0x80)
            --cut;
        if (cut == 0)
            cut = bytes.size();
        std::string_view window = bytes.substr(0, cut);
        if (!isUtf8(window))
            return false;
        if (mapping)
            mapping->release(window);
        bytes.remove_prefix(cut);
    }
    return true;
}

TextEncoding encodingOf(std::string_view bytes, const FileMapping* mapping)
{
    if (bytes.size() <= kSample)
        return detectEncoding(bytes);
    // The sample ends after an ASCII byte, so in UTF-8 it ends on a whole character.
    std::string_view sample = bytes.substr(0, kSample);
    while (!sample.empty() && static_cast<unsigned char>(sample.back()) >= 0x80)
        sample.remove_suffix(1);
    if (sample.size() < kUtf16Sample)
        return detectEncoding(bytes);
    TextEncoding guess = detectEncoding(sample);
    if (guess != TextEncoding::Utf8 || isUtf8InWindows(bytes.substr(sample.size()), mapping))
        return guess;
    return detectEncoding(bytes);
}

ImportError readText(std::string_view bytes, TextSink& sink, const FileMapping* mapping)
{
    auto done = [mapping](std::string_view piece) {
        if (mapping)
            mapping->release(piece);
    };
    const TextEncoding encoding = encodingOf(bytes, mapping);
    if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8Bom) {
        if (encoding == TextEncoding::Utf8Bom)
            bytes.remove_prefix(3);
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            if (sink.stopRequested())
                return ImportError::Stopped;
            sink.text(bytes.substr(at, kPiece));
            done(bytes.substr(at, kPiece));
        }
        return ImportError::None;
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (sink.stopRequested())
            return ImportError::Stopped;
        std::string_view rest = bytes.substr(at);
        std::size_t cut = safeCut(rest, kPiece, encoding);
        // A U+FEFF that happens to open a later UTF-16 piece is dropped like a BOM: it is
        // invisible either way.
        std::string utf8 = toUtf8(rest.substr(0, cut), encoding);
        sink.text(utf8);
        done(rest.substr(0, cut));
        at += cut;
    }
    return ImportError::None;
}

} // namespace

TextEncoding textEncodingOf(std::string_view bytes)
{
    return encodingOf(bytes, nullptr);
}

ImportError readTextBytes(std::string_view bytes, TextSink& sink)
{
    return readText(bytes, sink, nullptr);
}

ImportError readTextFile(const std::filesystem::path& path, TextSink& sink)
{
    FileMapping file;
    if (ImportError error = file.open(path); error != ImportError::None)
        return error;
    return readText(file.bytes(), sink, &file);
}

} // namespace qorvane
