#include "base/Encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <optional>
#include <uchardet.h>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/Utf8Check.h"

namespace qorvane {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

/// Converts with iconv; an invalid or incomplete input sequence is replaced by `replacement`
/// and skipped one byte at a time, so a damaged file still yields its readable parts.
std::string convert(std::string_view in, const char* to, const char* from,
                    std::string_view replacement, std::size_t unitSize)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t outPos = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + outPos;
        std::size_t outLeft = out.size() - outPos;
        std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        outPos = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or EINVAL: skip one code unit of the source.
            std::size_t skip = std::min(unitSize, inLeft);
            inPtr += skip;
            inLeft -= skip;
            if (out.size() - outPos < replacement.size())
                out.resize(out.size() * 2 + replacement.size());
            std::memcpy(out.data() + outPos, replacement.data(), replacement.size());
            outPos += replacement.size();
        }
    }
    iconv_close(cd);
    out.resize(outPos);
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

/// Whether a byte may stand high in a UTF-16 code unit of Chinese text: zero for ASCII and
/// Latin-1, the general punctuation (U+2000 to U+27FF: quotes, dashes, arrows, boxes), the CJK
/// symbols and kana (U+3000 to U+33FF), the CJK ideographs (U+4E00 to U+9FFF), surrogates, and
/// the full-width forms (U+FE00 to U+FFFF).
constexpr bool likelyHighByte(unsigned char b)
{
    return b == 0 || (b >= 0x20 && b <= 0x27) || (b >= 0x30 && b <= 0x33) ||
           (b >= 0x4E && b <= 0x9F) || (b >= 0xD8 && b <= 0xDF) || b >= 0xFE;
}

/// UTF-16 without a BOM, told by the bytes of each pair over the start of the text: text that
/// is mostly ASCII has every other byte zero; mostly Chinese text has its high bytes in the
/// rows likelyHighByte names, its low bytes spread over every value and seldom zero. Text in an
/// 8-bit encoding has almost no zero bytes, and no such difference between its odd and even
/// bytes.
std::optional<TextEncoding> guessUtf16WithoutBom(std::string_view bytes)
{
    const std::string_view sample = bytes.substr(0, std::size_t(64) << 10);
    const std::size_t pairs = sample.size() / 2;
    if (pairs < 2)
        return std::nullopt;
    std::size_t zeros[2] = {};
    std::size_t likely[2] = {};
    for (std::size_t i = 0; i < pairs * 2; ++i) {
        const auto b = static_cast<unsigned char>(sample[i]);
        zeros[i & 1] += b == 0;
        likely[i & 1] += likelyHighByte(b);
    }
    for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        const int high = encoding == TextEncoding::Utf16Le ? 1 : 0;
        const int low = 1 - high;
        if (zeros[high] * 2 > pairs && zeros[low] * 8 < pairs)
            return encoding;
        if (pairs >= 16 && zeros[low] * 64 <= pairs && likely[high] * 20 >= pairs * 19 &&
            likely[low] * 4 <= pairs * 3)
            return encoding;
    }
    return std::nullopt;
}

/// The length of the UTF-8 character that lead byte `c` opens; 0 when `c` opens none.
int utf8Length(unsigned char c)
{
    return c < 0x80             ? 1
           : (c & 0xE0) == 0xC0 ? 2
           : (c & 0xF0) == 0xE0 ? 3
           : (c & 0xF8) == 0xF0 ? 4
                                : 0;
}

/// The valid UTF-8 character at `p` (at most `left` bytes, at least one): its length, with its
/// code point in `code`; 0 when `p` begins no valid character (a stray or cut byte, an overlong
/// form, a surrogate or a value past U+10FFFF).
int decodeUtf8(const unsigned char* p, std::size_t left, std::uint32_t& code)
{
    const int length = utf8Length(p[0]);
    if (length == 0 || static_cast<std::size_t>(length) > left)
        return 0;
    code = length == 1 ? p[0] : p[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kMin[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

/// Appends `bytes` to `out` with every byte that begins no valid character replaced by
/// U+FFFD, as utf8ToUtf16 does. Returns how much was used: all of it, less a character the end
/// cuts short unless `final`.
std::size_t appendValidUtf8(std::string_view bytes, bool final, std::string& out)
{
    const std::size_t whole = final ? bytes.size() : wholeUtf8Length(bytes);
    if (isUtf8(bytes.substr(0, whole))) {
        out.append(bytes.substr(0, whole));
        return whole;
    }
    std::size_t at = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    while (at < whole) {
        std::uint32_t code;
        const auto length = static_cast<std::size_t>(decodeUtf8(s + at, whole - at, code));
        if (length > 0) {
            out.append(bytes.substr(at, length));
            at += length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++at;
        }
    }
    return whole;
}

} // namespace

std::size_t validUtf8Length(std::string_view s)
{
    const auto* start = reinterpret_cast<const unsigned char*>(s.data());
    const auto* p = start;
    const auto* end = p + s.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        std::uint32_t code;
        const int length = decodeUtf8(p, static_cast<std::size_t>(end - p), code);
        if (length == 0)
            break;
        p += length;
    }
    return static_cast<std::size_t>(p - start);
}

bool isValidUtf8(std::string_view s)
{
    return validUtf8Length(s) == s.size();
}

std::size_t wholeUtf8Length(std::string_view bytes)
{
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(n, 4); ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) != 0x80) {
            const auto length = static_cast<std::size_t>(utf8Length(c));
            return length > back ? n - back : n;
        }
    }
    return n;
}

std::string replaceInvalidUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 16);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t len = c < 0x80             ? 1
                                : (c & 0xE0) == 0xC0 ? 2
                                : (c & 0xF0) == 0xE0 ? 3
                                : (c & 0xF8) == 0xF0 ? 4
                                                     : 0;
        if (len != 0 && len <= bytes.size() - i && isValidUtf8(bytes.substr(i, len))) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        std::uint32_t cp;
        const int len = decodeUtf8(p, static_cast<std::size_t>(end - p), cp);
        if (len == 0) {
            wide.push_back(u'\uFFFD');
            ++p;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            wide.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            wide.push_back(static_cast<char16_t>(cp));
        }
        p += len;
    }
    return wide;
}

std::string gb18030ToUtf8(std::string_view bytes)
{
    return convert(bytes, "UTF-8", "GB18030", "\xEF\xBF\xBD", 1);
}

std::string utf8ToGb18030(std::string_view text)
{
    return convert(text, "GB18030", "UTF-8", "?", 1);
}

std::string toUtf8(std::string_view bytes, TextEncoding from)
{
    switch (from) {
    case TextEncoding::Utf8:
        return std::string(bytes);
    case TextEncoding::Utf8Bom:
        return std::string(startsWith(bytes, kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : bytes);
    case TextEncoding::Utf16Le:
        if (startsWith(bytes, kUtf16LeBom))
            bytes.remove_prefix(2);
        return convert(bytes, "UTF-8", "UTF-16LE", "\xEF\xBF\xBD", 2);
    case TextEncoding::Utf16Be:
        if (startsWith(bytes, kUtf16BeBom))
            bytes.remove_prefix(2);
        return convert(bytes, "UTF-8", "UTF-16BE", "\xEF\xBF\xBD", 2);
    case TextEncoding::Gb18030:
        return gb18030ToUtf8(bytes);
    }
    return std::string(bytes);
}

std::string fromUtf8(std::string_view text, TextEncoding to)
{
    switch (to) {
    case TextEncoding::Utf8:
        return std::string(text);
    case TextEncoding::Utf8Bom:
        return std::string(kUtf8Bom) + std::string(text);
    case TextEncoding::Utf16Le:
        return std::string(kUtf16LeBom) +
               convert(text, "UTF-16LE", "UTF-8", std::string_view("?\0", 2), 1);
    case TextEncoding::Utf16Be:
        return std::string(kUtf16BeBom) +
               convert(text, "UTF-16BE", "UTF-8", std::string_view("\0?", 2), 1);
    case TextEncoding::Gb18030:
        return utf8ToGb18030(text);
    }
    return std::string(text);
}

TextEncoding startingEncoding(std::string_view head)
{
    if (startsWith(head, kUtf8Bom))
        return TextEncoding::Utf8Bom;
    if (startsWith(head, kUtf16LeBom))
        return TextEncoding::Utf16Le;
    if (startsWith(head, kUtf16BeBom))
        return TextEncoding::Utf16Be;
    if (auto utf16 = guessUtf16WithoutBom(head))
        return *utf16;
    return TextEncoding::Utf8;
}

TextEncoding detectEncoding(std::string_view bytes)
{
    const TextEncoding start = startingEncoding(bytes);
    if (start == TextEncoding::Utf16Le || start == TextEncoding::Utf16Be)
        return start;
    // A BOM is taken at its word only when UTF-8 follows it throughout.
    if (start == TextEncoding::Utf8Bom)
        return isUtf8(bytes.substr(kUtf8Bom.size())) ? start : TextEncoding::Gb18030;
    return isUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Gb18030;
}

std::string decodeText(std::string_view bytes)
{
    std::string text;
    TextDecoder decoder;
    decoder.decode(bytes, true, [&](std::string_view utf8) { text.append(utf8); });
    return text;
}

namespace {

struct CharsetLabel {
    std::string_view label;
    const char* charset;
};

// The labels a page is likely to name, from the web's encoding table; the numbered ISO and
// Windows code pages are told apart below rather than listed.
constexpr CharsetLabel kLabels[] = {
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"gb18030", "GB18030"},
    {"gbk", "GB18030"},
    {"gb2312", "GB18030"},
    {"x-gbk", "GB18030"},
    {"chinese", "GB18030"},
    {"csgb2312", "GB18030"},
    {"csiso58gb231280", "GB18030"},
    {"gb_2312", "GB18030"},
    {"gb_2312-80", "GB18030"},
    {"iso-ir-58", "GB18030"},
    {"cp936", "GB18030"},
    {"ms936", "GB18030"},
    {"windows-936", "GB18030"},
    {"euc-cn", "GB18030"},
    {"big5", "BIG5-HKSCS"},
    {"big5-hkscs", "BIG5-HKSCS"},
    {"cn-big5", "BIG5-HKSCS"},
    {"csbig5", "BIG5-HKSCS"},
    {"x-x-big5", "BIG5-HKSCS"},
    {"euc-jp", "EUC-JP"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"shift_jis", "CP932"},
    {"shift-jis", "CP932"},
    {"sjis", "CP932"},
    {"ms932", "CP932"},
    {"ms_kanji", "CP932"},
    {"csshiftjis", "CP932"},
    {"windows-31j", "CP932"},
    {"x-sjis", "CP932"},
    {"euc-kr", "CP949"},
    {"cseuckr", "CP949"},
    {"csksc56011987", "CP949"},
    {"iso-ir-149", "CP949"},
    {"korean", "CP949"},
    {"ks_c_5601-1987", "CP949"},
    {"ks_c_5601-1989", "CP949"},
    {"ksc5601", "CP949"},
    {"ksc_5601", "CP949"},
    {"windows-949", "CP949"},
    {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"},
    {"csunicode", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"},
    {"utf-16be", "UTF-16BE"},
    {"unicodefffe", "UTF-16BE"},
    {"ascii", "WINDOWS-1252"},
    {"us-ascii", "WINDOWS-1252"},
    {"ansi_x3.4-1968", "WINDOWS-1252"},
    {"iso-8859-1", "WINDOWS-1252"},
    {"iso8859-1", "WINDOWS-1252"},
    {"iso_8859-1", "WINDOWS-1252"},
    {"iso_8859-1:1987", "WINDOWS-1252"},
    {"iso88591", "WINDOWS-1252"},
    {"iso-ir-100", "WINDOWS-1252"},
    {"csisolatin1", "WINDOWS-1252"},
    {"latin1", "WINDOWS-1252"},
    {"l1", "WINDOWS-1252"},
    {"cp819", "WINDOWS-1252"},
    {"ibm819", "WINDOWS-1252"},
    {"iso-8859-9", "WINDOWS-1254"},
    {"iso8859-9", "WINDOWS-1254"},
    {"iso_8859-9", "WINDOWS-1254"},
    {"latin5", "WINDOWS-1254"},
    {"iso-8859-11", "WINDOWS-874"},
    {"iso8859-11", "WINDOWS-874"},
    {"tis-620", "WINDOWS-874"},
    {"windows-874", "WINDOWS-874"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"cskoi8r", "KOI8-R"},
    {"koi8-u", "KOI8-U"},
    {"koi8-ru", "KOI8-U"},
    {"ibm866", "IBM866"},
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"x-mac-cyrillic", "MAC-CYRILLIC"},
    {"x-mac-ukrainian", "MAC-CYRILLIC"},
};

constexpr const char* kWindowsCodePages[] = {"WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1252",
                                             "WINDOWS-1253", "WINDOWS-1254", "WINDOWS-1255",
                                             "WINDOWS-1256", "WINDOWS-1257", "WINDOWS-1258"};
// ISO-8859-N for N from 2 to 16; 12 was never published, 9 and 11 are in the table above.
constexpr const char* kIsoParts[] = {
    nullptr,      nullptr,       "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",
    "ISO-8859-6", "ISO-8859-7",  "ISO-8859-8",  nullptr,       "ISO-8859-10", nullptr,
    nullptr,      "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16"};

/// The number a label spells after `prefix`, or -1.
int numberAfter(std::string_view label, std::string_view prefix)
{
    if (!label.starts_with(prefix) || label.size() == prefix.size() ||
        label.size() > prefix.size() + 4)
        return -1;
    int n = 0;
    for (char c : label.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

/// As much of a page as uchardet is shown: enough to tell, quick on a large page.
constexpr std::size_t kPageSample = 64 * 1024;

} // namespace

const char* charsetOfLabel(std::string_view label)
{
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    while (!label.empty() && blank(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && blank(label.back()))
        label.remove_suffix(1);
    if (label.empty() || label.size() > 32)
        return nullptr;
    std::string lower(label);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    for (const CharsetLabel& entry : kLabels) {
        if (entry.label == lower)
            return entry.charset;
    }
    for (std::string_view prefix : {"windows-", "cp", "x-cp"}) {
        int page = numberAfter(lower, prefix);
        if (page >= 1250 && page <= 1258)
            return kWindowsCodePages[page - 1250];
    }
    for (std::string_view prefix : {"iso-8859-", "iso8859-", "iso_8859-", "iso8859"}) {
        int part = numberAfter(lower, prefix);
        if (part >= 0 && part < static_cast<int>(std::size(kIsoParts)) && kIsoParts[part])
            return kIsoParts[part];
    }
    return nullptr;
}

std::string charsetToUtf8(std::string_view bytes, const char* charset)
{
    const std::string_view name(charset);
    if (name == "UTF-8")
        return replaceInvalidUtf8(bytes);
    if (name == "GB18030")
        return gb18030ToUtf8(bytes);
    const bool wide = name.starts_with("UTF-16");
    return convert(bytes, "UTF-8", charset, "\xEF\xBF\xBD", wide ? 2 : 1);
}

const char* guessMultiByteCharset(std::string_view bytes)
{
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    const std::string_view sample = bytes.substr(0, kPageSample);
    if (uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0)
        return nullptr;
    uchardet_data_end(detector.get());
    const char* charset = charsetOfLabel(uchardet_get_charset(detector.get()));
    if (!charset)
        return nullptr;
    for (std::string_view multiByte : {"UTF-8", "UTF-16LE", "UTF-16BE", "GB18030", "BIG5-HKSCS",
                                       "EUC-JP", "ISO-2022-JP", "CP932", "CP949"}) {
        if (multiByte == charset)
            return charset;
    }
    return nullptr;
}

bool isAscii(std::string_view bytes)
{
    // Eight bytes at a time: this runs over every block of every list that is read.
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        bits |= word;
    }
    for (; i < bytes.size(); ++i)
        bits |= static_cast<unsigned char>(bytes[i]);
    return (bits & 0x8080808080808080ULL) == 0;
}

namespace {

constexpr std::size_t kNone = std::string_view::npos;
// Whole lines checked for UTF-8 at once: all of a piece while they are, a few hundred bytes
// after a line that was not, twice as many after each that was, so that a text with many
// stray lines is not checked again and again to its end.
constexpr std::size_t kWidestWindow = std::size_t(1) << 30;
constexpr std::size_t kNarrowestWindow = 256;

/// Just after the first CR or LF at or after `at`, or kNone.
std::size_t lineEndFrom(std::string_view s, std::size_t at)
{
    const char* p = s.data() + at;
    const char* end = s.data() + s.size();
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        if (mask != 0)
            return static_cast<std::size_t>(p - s.data()) + __builtin_ctz(mask) + 1;
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r')
            return static_cast<std::size_t>(p - s.data()) + 1;
    }
    return kNone;
}

/// Just after the last CR or LF in [from, to), or kNone.
std::size_t lastLineEndIn(std::string_view s, std::size_t from, std::size_t to)
{
    for (std::size_t i = to; i > from; --i) {
        if (s[i - 1] == '\n' || s[i - 1] == '\r')
            return i;
    }
    return kNone;
}

/// The first byte beyond ASCII in [from, to), or `to`.
std::size_t firstHighByte(std::string_view s, std::size_t from, std::size_t to)
{
    const auto* start = reinterpret_cast<const unsigned char*>(s.data());
    const auto* p = start + from;
    const auto* end = start + to;
#ifdef __SSE2__
    for (; end - p >= 16; p += 16) {
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
        if (mask != 0)
            return static_cast<std::size_t>(p - start) + __builtin_ctz(mask);
    }
#endif
    while (p < end && *p < 0x80)
        ++p;
    return static_cast<std::size_t>(p - start);
}

/// Whether the part of a line from its first byte beyond ASCII is UTF-8, judged on its first
/// kJudgedBytes when it is longer. A character cut short where the judged bytes or the text end
/// does not count against it.
bool judgedUtf8(std::string_view part)
{
    // Most GBK lines are told by their first character.
    std::uint32_t code;
    if (part.size() >= 4 &&
        decodeUtf8(reinterpret_cast<const unsigned char*>(part.data()), 4, code) == 0)
        return false;
    const bool ended = !part.empty() && (part.back() == '\n' || part.back() == '\r');
    if (ended && part.size() <= TextDecoder::kJudgedBytes)
        return isUtf8(part);
    const std::string_view judged = part.substr(0, TextDecoder::kJudgedBytes);
    return isUtf8(judged.substr(0, wholeUtf8Length(judged)));
}

} // namespace

std::size_t linesBeyondAscii(std::string_view text, std::size_t atMost)
{
    std::size_t count = 0;
    std::size_t at = 0;
    while (count < atMost) {
        const std::size_t high = firstHighByte(text, at, text.size());
        if (high == text.size())
            break;
        ++count;
        at = lineEndFrom(text, high);
        if (at == kNone)
            break;
    }
    return count;
}

/// What one decode() call hands on, gathered so that the receiver gets few stretches: views of
/// the piece that follow each other are joined, converted text collects in one string.
class TextDecoder::Handout {
public:
    Handout(const Emit& emit, std::string& converted)
        : m_emit(emit)
        , m_converted(converted)
    {
        m_converted.clear();
    }

    /// Bytes of the piece (or of a start joined to it) that go on as they stand.
    void view(std::string_view bytes)
    {
        if (bytes.empty())
            return;
        flushConverted();
        if (!m_view.empty() && m_view.data() + m_view.size() == bytes.data()) {
            m_view = std::string_view(m_view.data(), m_view.size() + bytes.size());
            return;
        }
        flushView();
        m_view = bytes;
    }

    /// Where converted text goes.
    std::string& converted()
    {
        flushView();
        return m_converted;
    }

    void finish()
    {
        flushView();
        flushConverted();
    }

private:
    void flushView()
    {
        if (!m_view.empty())
            m_emit(m_view);
        m_view = {};
    }
    void flushConverted()
    {
        if (!m_converted.empty())
            m_emit(m_converted);
        m_converted.clear();
    }

    const Emit& m_emit;
    std::string& m_converted;
    std::string_view m_view;
};

TextDecoder::~TextDecoder()
{
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

TextEncoding TextDecoder::encoding() const
{
    if (m_encoding != TextEncoding::Utf8)
        return m_encoding;
    return m_sawGb18030 ? TextEncoding::Gb18030 : TextEncoding::Utf8;
}

void TextDecoder::resumeAtLine(std::size_t linesBeyondAscii)
{
    m_state = State::Lines;
    m_encoding = TextEncoding::Utf8;
    m_line = Line::Open;
    m_evidence = static_cast<int>(std::min<std::size_t>(linesBeyondAscii, kLineEvidence));
}

void TextDecoder::convert(std::string_view bytes, bool complete, std::string& out)
{
    const bool utf16 = m_encoding == TextEncoding::Utf16Le || m_encoding == TextEncoding::Utf16Be;
    if (!m_iconv) {
        const char* from = m_encoding == TextEncoding::Utf16Le   ? "UTF-16LE"
                           : m_encoding == TextEncoding::Utf16Be ? "UTF-16BE"
                                                                 : "GB18030";
        iconv_t cd = iconv_open("UTF-8", from);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            appendValidUtf8(bytes, true, out);
            return;
        }
        m_iconv = cd;
    }
    auto cd = static_cast<iconv_t>(m_iconv);
    const std::size_t start = out.size();
    out.resize(start + bytes.size() * 2 + 16);
    char* inPtr = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t outPos = start;
    while (inLeft > 0) {
        char* outPtr = out.data() + outPos;
        std::size_t outLeft = out.size() - outPos;
        const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        outPos = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (errno == EINVAL && !complete) {
            m_carry.assign(inPtr, inLeft); // a character the piece's end cuts short
            break;
        }
        // EILSEQ, or a cut character at the very end: one code unit becomes U+FFFD.
        const std::size_t skip = std::min<std::size_t>(utf16 ? 2 : 1, inLeft);
        inPtr += skip;
        inLeft -= skip;
        if (out.size() - outPos < 3)
            out.resize(out.size() * 2 + 3);
        std::memcpy(out.data() + outPos, "\xEF\xBF\xBD", 3);
        outPos += 3;
    }
    out.resize(outPos);
}

std::string_view TextDecoder::afterCarry(std::string_view bytes)
{
    if (m_carry.empty())
        return bytes;
    m_joined.assign(m_carry);
    m_joined.append(bytes);
    m_carry.clear();
    return m_joined;
}

void TextDecoder::appendUtf8(std::string_view bytes, bool fromInput, bool complete, Handout& out)
{
    if (!m_carry.empty()) {
        bytes = afterCarry(bytes);
        fromInput = false;
    }
    const std::size_t whole = complete ? bytes.size() : wholeUtf8Length(bytes);
    const std::string_view body = bytes.substr(0, whole);
    if (fromInput && isUtf8(body))
        out.view(body);
    else
        appendValidUtf8(body, true, out.converted());
    m_carry.assign(bytes.substr(whole));
}

void TextDecoder::readOn(std::string_view bytes, bool fromInput, bool complete, Handout& out)
{
    if (m_line == Line::Utf8Rest) {
        appendUtf8(bytes, fromInput, complete, out);
        return;
    }
    m_sawGb18030 = true;
    convert(afterCarry(bytes), complete, out.converted());
}

bool TextDecoder::countLine(std::string_view part)
{
    const bool utf8 = judgedUtf8(part);
    m_evidence = std::clamp(m_evidence + (utf8 ? 1 : -1), -kLineEvidence, kLineEvidence);
    return utf8;
}

void TextDecoder::judgeLine(std::string_view part, bool fromInput, bool complete, Handout& out)
{
    const bool readAsUtf8 = m_evidence > -kMostlyGbk;
    m_line = countLine(part) && readAsUtf8 ? Line::Utf8Rest : Line::GbRest;
    readOn(part, fromInput, complete, out);
    if (complete)
        m_line = Line::Open;
}

std::size_t TextDecoder::passUtf8Lines(std::string_view in, std::size_t pos, bool final,
                                       Handout& out)
{
    const std::size_t n = in.size();
    const std::size_t limit = n - pos > m_window ? pos + m_window : n;
    std::size_t runEnd = lastLineEndIn(in, pos, limit);
    if (runEnd == kNone && limit < n)
        runEnd = lineEndFrom(in, limit);
    if (runEnd == kNone || (final && limit == n))
        runEnd = final ? n : pos;
    if (runEnd == pos)
        return pos;
    const std::string_view run = in.substr(pos, runEnd - pos);
    std::size_t good = run.size();
    if (isUtf8(run)) {
        m_window = std::min(m_window * 2, kWidestWindow);
    } else {
        // Up to the line that holds the first byte that is not UTF-8.
        m_window = kNarrowestWindow;
        const std::size_t bad = validUtf8Length(run);
        const std::size_t lineStart = lastLineEndIn(run, 0, bad);
        good = lineStart == kNone ? 0 : lineStart;
    }
    const std::string_view lines = run.substr(0, good);
    out.view(lines);
    if (m_evidence < kLineEvidence)
        m_evidence += static_cast<int>(
            linesBeyondAscii(lines, static_cast<std::size_t>(kLineEvidence - m_evidence)));
    return pos + good;
}

std::size_t TextDecoder::passGbLines(std::string_view in, std::size_t pos, Handout& out)
{
    // While the text is known to be mostly GBK every whole line is read as GB18030 (ASCII reads
    // the same in it), so they are converted together; each line beyond ASCII still counts.
    std::size_t done = pos; // the end of the whole lines taken
    while (m_evidence <= -kMostlyGbk) {
        const std::size_t high = firstHighByte(in, done, in.size());
        const std::size_t end = high == in.size() ? kNone : lineEndFrom(in, high);
        if (end == kNone) {
            // Only ASCII to the end of the piece, or the line of `high` goes on past it: the
            // whole lines before it are taken.
            const std::size_t last = lastLineEndIn(in, done, high);
            if (last != kNone)
                done = last;
            break;
        }
        countLine(in.substr(high, end - high));
        done = end;
    }
    if (done > pos) {
        m_sawGb18030 = true;
        convert(in.substr(pos, done - pos), true, out.converted());
    }
    return done;
}

std::size_t TextDecoder::openLine(std::string_view in, std::size_t pos, bool final, Handout& out)
{
    const std::size_t passed =
        m_evidence > -kMostlyGbk ? passUtf8Lines(in, pos, final, out) : passGbLines(in, pos, out);
    if (passed > pos)
        return passed;
    // One line, or the rest of one whose ASCII start went on before: its ASCII goes on as it
    // stands, the rest is judged once it ends or is long enough.
    const std::size_t end = lineEndFrom(in, pos);
    const std::size_t stop = end == kNone ? in.size() : end;
    const std::size_t high = firstHighByte(in, pos, stop);
    out.view(in.substr(pos, high - pos));
    const std::string_view part = in.substr(high, stop - high);
    const bool complete = end != kNone || final;
    if (part.empty())
        return stop;
    if (complete || part.size() > kJudgedBytes) {
        judgeLine(part, true, complete, out);
    } else {
        m_held.assign(part);
        m_line = Line::Held;
    }
    return stop;
}

std::size_t TextDecoder::growHeld(std::string_view in, std::size_t pos, Handout& out)
{
    const std::size_t end = lineEndFrom(in, pos);
    const std::size_t stop = end == kNone ? in.size() : end;
    const std::size_t take = stop - pos;
    if (m_held.size() + take <= kJudgedBytes) {
        m_held.append(in.substr(pos, take));
        if (end != kNone) {
            judgeLine(m_held, false, true, out);
            m_held.clear();
        }
        return stop;
    }
    // Longer than what is judged: judged on that much, the rest read on as it says.
    const std::size_t add = kJudgedBytes + 1 - m_held.size();
    m_held.append(in.substr(pos, add));
    judgeLine(m_held, false, pos + add == end, out);
    m_held.clear();
    return pos + add;
}

void TextDecoder::decodeLines(std::string_view in, bool final, Handout& out)
{
    std::size_t pos = 0;
    while (pos < in.size()) {
        switch (m_line) {
        case Line::Open:
            pos = openLine(in, pos, final, out);
            break;
        case Line::Held:
            pos = growHeld(in, pos, out);
            break;
        case Line::Utf8Rest:
        case Line::GbRest: {
            const std::size_t end = lineEndFrom(in, pos);
            const std::size_t stop = end == kNone ? in.size() : end;
            readOn(in.substr(pos, stop - pos), true, end != kNone || final, out);
            if (end != kNone)
                m_line = Line::Open;
            pos = stop;
            break;
        }
        }
    }
    if (!final)
        return;
    if (m_line == Line::Held) {
        judgeLine(m_held, false, true, out);
        m_held.clear();
    } else if (m_line != Line::Open) {
        readOn({}, false, true, out);
    }
    m_line = Line::Open;
}

void TextDecoder::decode(std::string_view bytes, bool final, const Emit& emit)
{
    Handout out(emit, m_converted);
    std::string_view in = bytes;
    if (m_state == State::Start) {
        if (!m_start.empty()) {
            m_startJoined.assign(m_start);
            m_startJoined.append(bytes);
            m_start.clear();
            in = m_startJoined;
        }
        // A BOM and the zero bytes of UTF-16 need a few bytes to be seen.
        if (in.size() < 4 && !final) {
            m_start.assign(in);
            return;
        }
        m_encoding = startingEncoding(in);
        if (m_encoding == TextEncoding::Utf8Bom)
            in.remove_prefix(kUtf8Bom.size());
        else if (startsWith(in, kUtf16LeBom) && m_encoding == TextEncoding::Utf16Le)
            in.remove_prefix(kUtf16LeBom.size());
        else if (startsWith(in, kUtf16BeBom) && m_encoding == TextEncoding::Utf16Be)
            in.remove_prefix(kUtf16BeBom.size());
        const bool utf16 =
            m_encoding == TextEncoding::Utf16Le || m_encoding == TextEncoding::Utf16Be;
        m_state = utf16 ? State::Utf16 : State::Lines;
    }
    if (m_window == 0)
        m_window = kWidestWindow;
    if (m_state == State::Utf16) {
        convert(afterCarry(in), final, out.converted());
    } else {
        decodeLines(in, final, out);
    }
    out.finish();
}

std::string_view TextDecoder::decode(std::string_view bytes, bool final, std::string& scratch)
{
    // One stretch of the piece itself is handed back as it is; anything else is gathered.
    scratch.clear();
    std::string_view first;
    bool any = false;
    bool gathered = false;
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    decode(bytes, final, [&](std::string_view utf8) {
        const auto at = reinterpret_cast<std::uintptr_t>(utf8.data());
        const bool ofPiece = at >= begin && at + utf8.size() <= begin + bytes.size();
        if (!any && ofPiece) {
            first = utf8;
            any = true;
            return;
        }
        if (any && !gathered)
            scratch.assign(first);
        any = true;
        gathered = true;
        scratch.append(utf8);
    });
    return gathered ? std::string_view(scratch) : first;
}

namespace {

/// Which code points of the Basic Multilingual Plane GB18030 writes in two bytes (the rest of
/// the plane above ASCII takes four), asked of iconv once.
class TwoByteTable {
public:
    TwoByteTable()
    {
        iconv_t cd = iconv_open("GB18030", "UTF-32LE");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return;
        for (std::uint32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            unsigned char in[4] = {static_cast<unsigned char>(c),
                                   static_cast<unsigned char>(c >> 8), 0, 0};
            char out[8];
            char* inPtr = reinterpret_cast<char*>(in);
            char* outPtr = out;
            std::size_t inLeft = sizeof in;
            std::size_t outLeft = sizeof out;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                sizeof out - outLeft == 2)
                m_bits[c >> 6] |= std::uint64_t{1} << (c & 63);
        }
        iconv_close(cd);
    }

    bool twoBytes(std::uint32_t c) const { return c <= 0xFFFF && (m_bits[c >> 6] >> (c & 63) & 1); }

private:
    std::uint64_t m_bits[0x10000 / 64] = {};
};

/// The character at `p` (at most `left` bytes): its UTF-8 length and its GB18030 length.
std::pair<std::size_t, std::size_t> characterAt(const unsigned char* p, std::size_t left)
{
    if (p[0] < 0x80)
        return {1, 1};
    std::uint32_t code;
    const int length = decodeUtf8(p, left, code);
    if (length == 0)
        return {1, 1};
    if (length == 4)
        return {4, 4};
    static const TwoByteTable table;
    return {static_cast<std::size_t>(length), table.twoBytes(code) ? 2 : 4};
}

} // namespace

std::size_t gb18030Length(std::string_view utf8)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t total = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [bytes, gb] = characterAt(s + i, utf8.size() - i);
        i += bytes;
        total += gb;
    }
    return total;
}

std::string_view gb18030Head(std::string_view utf8, std::size_t bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t total = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto [length, gb] = characterAt(s + i, utf8.size() - i);
        if (total + gb > bytes)
            break;
        total += gb;
        i += length;
    }
    return utf8.substr(0, i);
}

std::string_view gb18030Tail(std::string_view utf8, std::size_t bytes)
{
    if (isAscii(utf8))
        return utf8.substr(utf8.size() - std::min(bytes, utf8.size()));
    // Characters taken from the back while they fit; a byte that ends no valid character is
    // one of its own.
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t total = 0;
    std::size_t end = utf8.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (s[start] & 0xC0) == 0x80)
            --start;
        auto [length, gb] = characterAt(s + start, end - start);
        if (length != end - start) {
            start = end - 1;
            gb = 1;
        }
        if (total + gb > bytes)
            break;
        total += gb;
        end = start;
    }
    return utf8.substr(end);
}

} // namespace qorvane
