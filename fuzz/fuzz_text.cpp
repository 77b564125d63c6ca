// Text in any encoding: the decoding edge and the text reader into a sink.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "import/TextReader.h"

using namespace qorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const TextEncoding detected = detectEncoding(bytes);
    const std::string decoded = decodeText(bytes);
    fuzz::check(isValidUtf8(decoded), "decodeText gave no UTF-8");
    // A text that is not UTF-8 throughout is read line by line; every other one as it says.
    if (detected != TextEncoding::Gb18030)
        fuzz::check(decoded == toUtf8(bytes, detected), "decodeText is not detect + toUtf8");

    // In pieces cut where the input's own bytes say, the decoder gives what it gives whole, when
    // the start it decides on (its first four bytes or more) tells UTF-16 as the whole does.
    TextDecoder decoder;
    std::string pieces;
    const auto emit = [&](std::string_view utf8) { pieces.append(utf8); };
    std::size_t decidedOn = 0;
    for (std::size_t at = 0; at < size;) {
        const std::size_t piece = 1 + data[at] % 61;
        decoder.decode(bytes.substr(at, piece), at + piece >= size, emit);
        at += piece;
        if (decidedOn == 0 && at >= 4)
            decidedOn = at;
    }
    if (size == 0)
        decoder.decode({}, true, emit);
    if (decidedOn == 0)
        decidedOn = size;
    if (startingEncoding(bytes.substr(0, decidedOn)) == startingEncoding(bytes))
        fuzz::check(pieces == decoded, "decoding in pieces differs from decoding whole");

    // Back and forth through the other encodings: what is written must read back the same.
    for (TextEncoding to : {TextEncoding::Utf8Bom, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        fuzz::check(toUtf8(fromUtf8(decoded, to), to) == decoded, "round trip changed the text");
    }
    (void)gb18030ToUtf8(utf8ToGb18030(decoded));

    fuzz::CheckingSink sink;
    fuzz::check(readTextBytes(bytes, sink) == ImportError::None, "reading memory failed");
    if (size <= (1u << 20)) {
        // Up to a megabyte the reader decides as decodeText does, and reads it in one piece.
        fuzz::check(textEncodingOf(bytes) == detected, "reader chose another encoding");
        fuzz::check(sink.joined() == decoded, "reader's text differs from decodeText");
    }
    sink.checkRunningText();
    return 0;
}
