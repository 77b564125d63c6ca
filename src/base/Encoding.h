#pragma once

#include <cstddef>
#include <functional>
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

/// How a text that opens with `head` is read: UTF-16 when a BOM says so or when its code units
/// show (one byte of each pair zero, for ASCII, or the high bytes in the few rows of Chinese and
/// its punctuation), UTF-8 with a BOM, and Utf8 for every other text: that one is read line by
/// line (see TextDecoder).
TextEncoding startingEncoding(std::string_view head);

/// Tells the encoding of bytes from outside: startingEncoding, then Utf8 or Utf8Bom when the
/// text is UTF-8 throughout, else Gb18030 (the encoding of the Windows programs our users had).
/// Gb18030 here means: not UTF-8 throughout; decodeText reads such a text line by line.
TextEncoding detectEncoding(std::string_view bytes);

/// The text as UTF-8, read as TextDecoder reads it in one piece.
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

/// How many lines of `text` hold a byte beyond ASCII, counted up to `atMost`. A line ends after
/// a CR or an LF.
std::size_t linesBeyondAscii(std::string_view text, std::size_t atMost);

/// Decodes a text that arrives in pieces (a pipe, a file read in blocks) to UTF-8 as it comes,
/// never holding it whole. A BOM, or UTF-16 without one, is told by the first piece
/// (startingEncoding). Every other text is read line by line, a line ending after a CR or an
/// LF: a line that is UTF-8 goes on as it stands, one that is not is read as GB18030, so a stray
/// byte costs its own line only. A GBK line can be valid UTF-8 by chance (never one that holds
/// full-width digits), so once a text is known to be mostly GBK such lines are read as GB18030
/// too: lines beyond ASCII count +1 when UTF-8 and -1 when not, the count held within
/// +-kLineEvidence, and a UTF-8 line is read as GB18030 while the count before it is at
/// -kMostlyGbk or below (a few stray lines in a row never get there).
/// A line is judged on at most kJudgedBytes from its first byte beyond ASCII (those are held
/// until its end or that many have come); the rest of a longer line follows that judgement.
/// What comes out is always UTF-8: a byte that starts no character becomes U+FFFD, and a
/// character cut by a piece's end waits for the next piece.
class TextDecoder {
public:
    /// Receives the decoded text, in stretches that join; each lasts only for the call.
    using Emit = std::function<void(std::string_view utf8)>;

    static constexpr int kLineEvidence = 16;
    static constexpr int kMostlyGbk = 4;
    static constexpr std::size_t kJudgedBytes = std::size_t(64) << 10;

    TextDecoder() = default;
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    /// Decodes the next piece; `final` ends the text.
    void decode(std::string_view bytes, bool final, const Emit& emit);

    /// The UTF-8 of the next piece as one view: `bytes` themselves when they need no change (the
    /// common case, which costs one scan), else the text gathered in `scratch`. The view lasts
    /// until the next call.
    std::string_view decode(std::string_view bytes, bool final, std::string& scratch);

    /// Starts on an 8-bit text at a line start, after lines that were all UTF-8, of which
    /// `linesBeyondAscii` held a byte beyond ASCII: how a reader that handed those lines on
    /// itself goes on.
    void resumeAtLine(std::size_t linesBeyondAscii);

    /// What the text has been read as so far: UTF-16 or a BOM as the start said; Gb18030 once a
    /// line was read as GB18030; otherwise Utf8.
    TextEncoding encoding() const;

private:
    enum class State { Start, Utf16, Lines };
    // Where the decoder stands in the current line of an 8-bit text: nothing held (at its start
    // or after its ASCII bytes), its bytes from the first beyond ASCII held until it can be
    // judged, or judged and read on as UTF-8 or GB18030 to its end.
    enum class Line { Open, Held, Utf8Rest, GbRest };
    class Handout;

    void decodeLines(std::string_view in, bool final, Handout& out);
    std::size_t openLine(std::string_view in, std::size_t pos, bool final, Handout& out);
    std::size_t passUtf8Lines(std::string_view in, std::size_t pos, bool final, Handout& out);
    std::size_t passGbLines(std::string_view in, std::size_t pos, Handout& out);
    std::size_t growHeld(std::string_view in, std::size_t pos, Handout& out);
    void judgeLine(std::string_view part, bool fromInput, bool complete, Handout& out);
    bool countLine(std::string_view part);
    void readOn(std::string_view bytes, bool fromInput, bool complete, Handout& out);
    void appendUtf8(std::string_view bytes, bool fromInput, bool complete, Handout& out);
    void convert(std::string_view bytes, bool complete, std::string& out);
    /// `bytes` after the character the last piece cut short, if any (then in m_joined).
    std::string_view afterCarry(std::string_view bytes);

    State m_state = State::Start;
    TextEncoding m_encoding = TextEncoding::Utf8;
    Line m_line = Line::Open;
    int m_evidence = 0;
    bool m_sawGb18030 = false;
    std::size_t m_window = 0;  // bytes of whole lines checked at once; shrinks after a bad line
    std::string m_start;       // a start too short to tell
    std::string m_startJoined; // that start and the next piece
    std::string m_held;        // the held part of a line
    std::string m_carry;       // a character cut by a piece's end
    std::string m_joined;      // the carried bytes and the next piece
    std::string m_converted;   // converted text, gathered for one hand-out
    void* m_iconv = nullptr;
};

} // namespace qorvane
