#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorvane {

/// The encodings texts arrive in at the program's edges. Inside, every text is UTF-8.
enum class TextEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Gb18030 };

bool isValidUtf8(std::string_view bytes);
/// How much of `bytes`, from its start, is valid UTF-8: where the first byte that begins no
/// valid character stands (the size when there is none).
std::size_t validUtf8Length(std::string_view bytes);
/// How much of `bytes` is whole characters: all of it, less a character its end cuts short.
std::size_t wholeUtf8Length(std::string_view bytes);

/// `bytes` as UTF-8: each byte that starts no valid character becomes U+FFFD. Text taken from
/// a file that claims to be UTF-8 (an XML part, say) passes through here before it goes on.
std::string replaceInvalidUtf8(std::string_view bytes);

/// GB18030 is a superset of GBK and GB2312, so it reads all three. Invalid bytes become U+FFFD.
std::string gb18030ToUtf8(std::string_view bytes);
/// Characters GB18030 cannot hold (none in Unicode) would become '?'.
std::string utf8ToGb18030(std::string_view text);

/// UTF-8 as UTF-16 code units; invalid bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

/// Converts `bytes` in `from` to UTF-8 (a BOM, if any, is dropped).
std::string toUtf8(std::string_view bytes, TextEncoding from);
/// Converts UTF-8 `text` to `to`, writing a BOM for the BOM-carrying encodings.
std::string fromUtf8(std::string_view text, TextEncoding to);

/// Tells the encoding of bytes from outside: a BOM first (UTF-8's only when UTF-8 follows it),
/// then valid UTF-8, then a guess by uchardet, with GB18030 as the fallback (the encoding of the
/// Windows programs our users had).
TextEncoding detectEncoding(std::string_view bytes);

/// detectEncoding + toUtf8.
std::string decodeText(std::string_view bytes);

/// The iconv name of the character set a web page's charset label stands for, read as browsers
/// read it (the web's table of encoding labels, for the common sets: "gb2312", "gbk" and "x-gbk"
/// are GB18030, "iso-8859-1" and "ascii" are windows-1252, "shift_jis" is Microsoft's
/// code page 932); nullptr for a label it does not know. Letter case and surrounding blanks do
/// not matter.
const char* charsetOfLabel(std::string_view label);

/// `bytes` in `charset` (a name charsetOfLabel gave) as UTF-8; bytes that start no character
/// become U+FFFD.
std::string charsetToUtf8(std::string_view bytes, const char* charset);

/// The character set uchardet takes text that is not UTF-8 for, as charsetOfLabel names it,
/// when that is UTF-8 itself, UTF-16 or a multi-byte East Asian set; nullptr otherwise. Its
/// single-byte guesses are not taken: on a short Chinese page it names code pages of Europe.
const char* guessMultiByteCharset(std::string_view bytes);

/// Whether every byte is below 0x80.
bool isAscii(std::string_view bytes);

// The rules that count bytes of a list text (the last 11 bytes of a line, the 11-byte test, a
// prefix of N bytes) were written for GB18030 texts: these count a UTF-8 text as its GB18030
// bytes, whole characters only. A byte that starts no valid UTF-8 character counts as one.

/// How many bytes `utf8` takes in GB18030.
std::size_t gb18030Length(std::string_view utf8);
/// The longest end of `utf8` of whole characters that takes at most `bytes` bytes in GB18030.
std::string_view gb18030Tail(std::string_view utf8, std::size_t bytes);
/// The longest start of `utf8` of whole characters that takes at most `bytes` bytes in GB18030.
std::string_view gb18030Head(std::string_view utf8, std::size_t bytes);

/// Decodes a text that arrives in pieces (a pipe, a file read in blocks) to UTF-8 as it comes,
/// never holding it whole, by the tests of detectEncoding: a BOM or UTF-16 without one is told
/// by the first piece; otherwise plain ASCII goes through untouched, and the first piece that
/// holds another byte decides between UTF-8 (if that piece is) and GB18030. Invalid bytes
/// become U+FFFD, so what comes out is always UTF-8.
class TextDecoder {
public:
    TextDecoder() = default;
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    /// The UTF-8 of the next piece: `bytes` themselves when they need no change (the common
    /// case, which costs one scan), else the converted text in `scratch`. A character cut by the
    /// piece's end waits for the next piece; `final` ends the text. The view lasts until the
    /// next call.
    std::string_view decode(std::string_view bytes, bool final, std::string& scratch);

    /// The encoding decided so far; plain ASCII is taken for UTF-8 until a piece says otherwise.
    TextEncoding encoding() const { return m_encoding; }

private:
    enum class State { Start, AsciiSoFar, Decided };

    void decideAtStart(std::string_view bytes);
    void decideBeyondAscii(std::string_view bytes, bool final);
    void convert(std::string_view bytes, bool final, std::string& out);

    State m_state = State::Start;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::string m_held;   // bytes of a character cut by a piece's end, or a start too short to tell
    std::string m_joined; // the held bytes and the next piece
    void* m_iconv = nullptr;
};

} // namespace qorvane
