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

/// Text in UTF-16 without a BOM is mostly ASCII here (digits, punctuation), so every other
/// byte is zero; plain text in any 8-bit encoding has almost no zero bytes.
std::optional<TextEncoding> guessUtf16WithoutBom(std::string_view bytes)
{
    std::string_view sample = bytes.substr(0, 4096);
    if (sample.size() < 4)
        return std::nullopt;
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i + 1 < sample.size(); i += 2) {
        evenZeros += sample[i] == '\0';
        oddZeros += sample[i + 1] == '\0';
    }
    std::size_t pairs = sample.size() / 2;
    if (oddZeros * 2 > pairs && evenZeros * 8 < pairs)
        return TextEncoding::Utf16Le;
    if (evenZeros * 2 > pairs && oddZeros * 8 < pairs)
        return TextEncoding::Utf16Be;
    return std::nullopt;
}

/// As much of a text as decides its encoding; whole files can be hundreds of megabytes.
constexpr std::size_t kSample = 1 << 20;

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
    if (isValidUtf8(bytes.substr(0, whole))) {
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

TextEncoding detectEncoding(std::string_view bytes)
{
    // A BOM is taken at its word only when UTF-8 follows it: text that is not UTF-8 after all
    // would reach the rest of the program as invalid bytes.
    if (startsWith(bytes, kUtf8Bom) && isValidUtf8(bytes.substr(kUtf8Bom.size())))
        return TextEncoding::Utf8Bom;
    if (startsWith(bytes, kUtf16LeBom))
        return TextEncoding::Utf16Le;
    if (startsWith(bytes, kUtf16BeBom))
        return TextEncoding::Utf16Be;
    if (auto utf16 = guessUtf16WithoutBom(bytes))
        return *utf16;
    if (isValidUtf8(bytes))
        return TextEncoding::Utf8;

    std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    std::string_view sample = bytes.substr(0, kSample);
    if (uchardet_handle_data(detector.get(), sample.data(), sample.size()) == 0) {
        uchardet_data_end(detector.get());
        std::string_view name = uchardet_get_charset(detector.get());
        if (name == "UTF-16LE")
            return TextEncoding::Utf16Le;
        if (name == "UTF-16BE")
            return TextEncoding::Utf16Be;
    }
    return TextEncoding::Gb18030;
}

std::string decodeText(std::string_view bytes)
{
    return toUtf8(bytes, detectEncoding(bytes));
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

TextDecoder::~TextDecoder()
{
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

void TextDecoder::decideAtStart(std::string_view bytes)
{
    m_state = State::Decided;
    if (startsWith(bytes, kUtf8Bom))
        m_encoding = TextEncoding::Utf8Bom;
    else if (startsWith(bytes, kUtf16LeBom))
        m_encoding = TextEncoding::Utf16Le;
    else if (startsWith(bytes, kUtf16BeBom))
        m_encoding = TextEncoding::Utf16Be;
    else if (auto utf16 = guessUtf16WithoutBom(bytes))
        m_encoding = *utf16;
    else
        m_state = State::AsciiSoFar;
}

void TextDecoder::decideBeyondAscii(std::string_view bytes, bool final)
{
    // `bytes` open with the first byte beyond ASCII. What came before reads the same in UTF-8
    // and GB18030, so these tell them apart. UTF-16 is told by its zero bytes at the start or
    // not at all.
    std::string_view rest = bytes.substr(0, kSample);
    if (!final || rest.size() < bytes.size())
        rest = rest.substr(0, wholeUtf8Length(rest));
    m_state = State::Decided;
    m_encoding = isValidUtf8(rest) ? TextEncoding::Utf8 : TextEncoding::Gb18030;
}

void TextDecoder::convert(std::string_view bytes, bool final, std::string& out)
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
        if (errno == EINVAL && !final) {
            m_held.assign(inPtr, inLeft); // a character the piece's end cuts short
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

std::string_view TextDecoder::decode(std::string_view bytes, bool final, std::string& scratch)
{
    scratch.clear();
    std::string_view in = bytes;
    if (!m_held.empty()) {
        m_held.append(bytes);
        m_joined.swap(m_held);
        m_held.clear();
        in = m_joined;
    }
    if (m_state == State::Start) {
        // A BOM and the zero bytes of UTF-16 need a few bytes to be seen.
        if (in.size() < 4 && !final) {
            m_held.assign(in);
            return {};
        }
        decideAtStart(in);
        if (m_encoding == TextEncoding::Utf8Bom)
            in.remove_prefix(kUtf8Bom.size());
        else if (startsWith(in, kUtf16LeBom) && m_encoding == TextEncoding::Utf16Le)
            in.remove_prefix(kUtf16LeBom.size());
        else if (startsWith(in, kUtf16BeBom) && m_encoding == TextEncoding::Utf16Be)
            in.remove_prefix(kUtf16BeBom.size());
    }
    const bool utf16 = m_encoding == TextEncoding::Utf16Le || m_encoding == TextEncoding::Utf16Be;
    if (!utf16 && isAscii(in))
        return in;
    if (m_state == State::AsciiSoFar) {
        std::size_t ascii = 0;
        while (static_cast<unsigned char>(in[ascii]) < 0x80)
            ++ascii;
        // A piece that ends in the first byte of the first character beyond ASCII: it cannot
        // tell the encoding yet, so the character waits for the next piece.
        if (!final && wholeUtf8Length(in.substr(ascii)) == 0) {
            m_held.assign(in.substr(ascii));
            return in.substr(0, ascii);
        }
        decideBeyondAscii(in.substr(ascii), final);
    }
    if (m_encoding == TextEncoding::Utf8 || m_encoding == TextEncoding::Utf8Bom)
        m_held.assign(in.substr(appendValidUtf8(in, final, scratch)));
    else
        convert(in, final, scratch);
    return scratch;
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
