/*
 * Finds what a crawl needs in a page's HTML without building a tree: link targets, the first base
 * href, a meta charset and a meta refresh address. TagReader walks forward over the page, skipping
 * comments, doctypes, processing instructions, end tags and raw-text contents. It hands over each
 * start tag with the known attributes as views into the page. The public functions pick tags by
 * name; link and refresh values then pass through decodeReferences, and charsetIn serves both meta
 * content and Content-Type values.
 */
#include "crawl/HtmlTags.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qorvane {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAlnum(char c)
{
    return isAlpha(c) || (c >= '0' && c <= '9');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `text` is folded to lower case, and only its ASCII letters, so `lowerWord` must already be
// lower case.
bool equalsCaseless(std::string_view text, std::string_view lowerWord)
{
    if (text.size() != lowerWord.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != lowerWord[i])
            return false;
    }
    return true;
}

/// The attributes a crawl reads; a tag keeps the first of each name, as a browser does.
enum Attribute { Href, Src, Charset, HttpEquiv, Content, AttributeCount };
constexpr std::string_view kAttributeNames[AttributeCount] = {"href", "src", "charset",
                                                              "http-equiv", "content"};

// The callers reuse one Tag for every tag read, and next resets its name and values before filling
// them.
struct Tag {
    std::string_view name;
    std::array<std::optional<std::string_view>, AttributeCount> values; ///< as written
};

/// Elements whose content is text up to their end tag, never markup.
constexpr std::string_view kRawText[] = {"script", "style",  "textarea", "title",
                                         "xmp",    "iframe", "noembed",  "noframes"};

/// Reads the start tags of a page one after another. It only ever moves forward: a tag, a
/// comment or a quoted value that the page never closes ends the reading.
class TagReader {
public:
    explicit TagReader(std::string_view page)
        : m_page(page)
    {
    }

    /// The next start tag; false at the end of the page.
    bool next(Tag& tag)
    {
        for (;;) {
            const std::size_t open = m_page.find('<', m_at);
            // A "<" that is the page's last character cannot start anything, so it ends the
            // reading too.
            if (open == std::string_view::npos || open + 1 >= m_page.size()) {
                m_at = m_page.size();
                return false;
            }
            m_at = open + 1;
            const char c = m_page[m_at];
            if (c == '!') {
                if (m_page.substr(m_at + 1, 2) == "--")
                    skipComment(m_at + 3);
                else
                    skipPast('>'); // a doctype or a bogus comment
            } else if (c == '?') {
                skipPast('>');
            } else if (c == '/') {
                ++m_at;
                // "</" followed by a letter is an end tag, read so that a quoted ">" in it does
                // not end it early; anything else after "</" is skipped to the next ">".
                if (m_at < m_page.size() && isAlpha(m_page[m_at])) {
                    readName();
                    if (!readAttributes(nullptr)) // an end tag's attributes count for nothing
                        return false;
                } else {
                    skipPast('>');
                }
            } else if (isAlpha(c)) {
                tag.name = readName();
                // Cleared because the caller reuses the Tag; otherwise values from the previous
                // tag would survive.
                tag.values = {};
                if (!readAttributes(&tag))
                    return false; // a tag the page cuts short is no tag
                // After a raw-text start tag such as script, the content is skipped up to the
                // matching end tag, so a "<a" inside a script is never read as a link.
                for (std::string_view raw : kRawText) {
                    if (equalsCaseless(tag.name, raw)) {
                        skipRawText(raw);
                        break;
                    }
                }
                return true;
            }
            // Anything else after "<" is text.
        }
    }

private:
    void skipPast(char c)
    {
        const std::size_t at = m_page.find(c, m_at);
        m_at = at == std::string_view::npos ? m_page.size() : at + 1;
    }

    /// From just after "<!--" to just after the comment's end ("-->" or "--!>").
    void skipComment(std::size_t from)
    {
        if (m_page.substr(from, 1) == ">" || m_page.substr(from, 2) == "->") {
            m_at = from + (m_page[from] == '>' ? 1 : 2); // "<!-->" and "<!--->" end at once
            return;
        }
        for (std::size_t at = from;;) {
            const std::size_t dashes = m_page.find("--", at);
            if (dashes == std::string_view::npos) {
                m_at = m_page.size();
                return;
            }
            if (m_page.substr(dashes + 2, 1) == ">") {
                m_at = dashes + 3;
                return;
            }
            if (m_page.substr(dashes + 2, 2) == "!>") {
                m_at = dashes + 4;
                return;
            }
            // Moving on by one character rather than two lets a run of dashes end the comment: in
            // "x--->" the first "--" is followed by "-", and the next "--", one character later,
            // by ">".
            at = dashes + 1;
        }
    }

    /// To the end tag of a raw-text element, which is then read as any end tag.
    void skipRawText(std::string_view name)
    {
        for (std::size_t at = m_at;;) {
            const std::size_t close = m_page.find("</", at);
            if (close == std::string_view::npos) {
                m_at = m_page.size();
                return;
            }
            // The element's name in any case must be followed by a space, "/", ">" or the page's
            // end: "</scripts>" does not close a script, "</SCRIPT >" does.
            const std::size_t after = close + 2 + name.size();
            if (equalsCaseless(m_page.substr(close + 2, name.size()), name) &&
                (after >= m_page.size() || isSpace(m_page[after]) || m_page[after] == '/' ||
                 m_page[after] == '>')) {
                // Left on the "<" of the end tag, so the next call reads and skips it as an
                // ordinary end tag.
                m_at = close;
                return;
            }
            at = close + 2;
        }
    }

    std::string_view readName()
    {
        const std::size_t start = m_at;
        while (m_at < m_page.size() && !isSpace(m_page[m_at]) && m_page[m_at] != '/' &&
               m_page[m_at] != '>')
            ++m_at;
        return m_page.substr(start, m_at - start);
    }

    void skipSpaces()
    {
        while (m_at < m_page.size() && isSpace(m_page[m_at]))
            ++m_at;
    }

    /// From after the tag's name to just after its ">"; false when the page ends first.
    bool readAttributes(Tag* tag)
    {
        const std::size_t size = m_page.size();
        for (;;) {
            while (m_at < size && (isSpace(m_page[m_at]) || m_page[m_at] == '/'))
                ++m_at;
            // A page that ends inside a tag ends the reading, and next then reports no tag at all.
            if (m_at >= size)
                return false;
            if (m_page[m_at] == '>') {
                ++m_at;
                return true;
            }
            // The first character is taken unconditionally, so "=x" after a space is read as an
            // attribute named "=x" and the loop always advances.
            const std::size_t nameStart = m_at++; // a name may begin with "="
            while (m_at < size && !isSpace(m_page[m_at]) && m_page[m_at] != '/' &&
                   m_page[m_at] != '>' && m_page[m_at] != '=')
                ++m_at;
            const std::string_view name = m_page.substr(nameStart, m_at - nameStart);
            skipSpaces();
            std::string_view value;
            // An attribute without "=" keeps an empty value, which still counts as present.
            if (m_at < size && m_page[m_at] == '=') {
                ++m_at;
                skipSpaces();
                if (m_at >= size)
                    return false;
                const char quote = m_page[m_at];
                if (quote == '"' || quote == '\'') {
                    const std::size_t close = m_page.find(quote, m_at + 1);
                    // A quote the page never closes ends the reading here, because the tag can no
                    // longer be delimited.
                    if (close == std::string_view::npos) {
                        m_at = size;
                        return false;
                    }
                    value = m_page.substr(m_at + 1, close - m_at - 1);
                    m_at = close + 1;
                } else {
                    const std::size_t start = m_at;
                    while (m_at < size && !isSpace(m_page[m_at]) && m_page[m_at] != '>')
                        ++m_at;
                    value = m_page.substr(start, m_at - start);
                }
            }
            if (tag) {
                // Names match without regard to case, so HREF fills the href slot; the value is
                // stored as written, with its references still encoded.
                for (int i = 0; i < AttributeCount; ++i) {
                    if (!tag->values[i] && equalsCaseless(name, kAttributeNames[i]))
                        tag->values[i] = value;
                }
            }
        }
    }

    std::string_view m_page;
    std::size_t m_at = 0;
};

// Encodes one code point in one to four bytes; callers pass only values up to 0x10FFFF. U+00E9,
// for example, becomes 0xC3 0xA9.
void appendUtf8(std::uint32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// What a numeric reference to 0x80–0x9F stands for: the characters of windows-1252 there.
constexpr std::uint16_t kC1[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// A named reference: its exact, case-sensitive name, the code point it stands for, and whether it
// may appear without ";".
struct NamedReference {
    std::string_view name;
    std::uint32_t cp;
    bool legacy; ///< also stands without its ";"
};

// The named references an address is likely to hold; the other two thousand stand in text.
constexpr NamedReference kNamed[] = {
    {"amp", '&', true},     {"AMP", '&', true},     {"lt", '<', true},       {"LT", '<', true},
    {"gt", '>', true},      {"GT", '>', true},      {"quot", '"', true},     {"QUOT", '"', true},
    {"nbsp", 0xA0, true},   {"apos", '\'', false},  {"sol", '/', false},     {"colon", ':', false},
    {"num", '#', false},    {"quest", '?', false},  {"equals", '=', false},  {"percnt", '%', false},
    {"period", '.', false}, {"commat", '@', false}, {"lowbar", '_', false},  {"comma", ',', false},
    {"semi", ';', false},   {"excl", '!', false},   {"dollar", '$', false},  {"plus", '+', false},
    {"lpar", '(', false},   {"rpar", ')', false},   {"ast", '*', false},     {"verbar", '|', false},
    {"lsqb", '[', false},   {"rsqb", ']', false},   {"lcub", '{', false},    {"rcub", '}', false},
    {"grave", '`', false},  {"Tab", '\t', false},   {"NewLine", '\n', false}};

/// An attribute value with its character references decoded, as a browser decodes them in an
/// attribute: a reference without its ";" stands only when no letter, digit or "=" follows.
std::string decodeReferences(std::string_view raw)
{
    // A value with no "&" is copied as it is.
    if (raw.find('&') == std::string_view::npos)
        return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        std::size_t j = i + 1;
        if (j < raw.size() && raw[j] == '#') {
            ++j;
            // "&#x" or "&#X" switches to hexadecimal; the letters a to f count as digits only
            // then.
            const bool hex = j < raw.size() && (raw[j] == 'x' || raw[j] == 'X');
            if (hex)
                ++j;
            const std::size_t digitsStart = j;
            std::uint32_t cp = 0;
            for (; j < raw.size(); ++j) {
                const char c = lower(raw[j]);
                int digit = c >= '0' && c <= '9'          ? c - '0'
                            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                          : -1;
                if (digit < 0)
                    break;
                // Clamping at 0x110000 keeps cp from wrapping and still marks it out of range, so
                // "&#99999999999;" becomes U+FFFD below.
                cp = std::min<std::uint32_t>(cp * (hex ? 16 : 10) + static_cast<unsigned>(digit),
                                             0x110000); // no overflow on a run of digits
            }
            // Only the "&" is emitted here; the "#" and what follows are copied as text in the
            // next turns, so "&#;" stays as written.
            if (j == digitsStart) {
                out += raw[i++]; // "&#" with no digits is text
                continue;
            }
            // A numeric reference stands with or without its ";": "&#65x" gives "Ax".
            if (j < raw.size() && raw[j] == ';')
                ++j;
            // Zero, values past U+10FFFF and surrogates become U+FFFD; 0x80 to 0x9F are looked up
            // in kC1 at cp - 0x80.
            if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                cp = 0xFFFD;
            else if (cp >= 0x80 && cp <= 0x9F)
                cp = kC1[cp - 0x80];
            appendUtf8(cp, out);
            i = j;
            continue;
        }
        // A name is at most eight letters or digits, which covers every entry in kNamed.
        while (j < raw.size() && j - i <= 8 && isAlnum(raw[j]))
            ++j;
        const std::string_view name = raw.substr(i + 1, j - i - 1);
        const bool semicolon = j < raw.size() && raw[j] == ';';
        // "&amp=1" stays as written because "=" is glued to the name; "&amp x" gives "& x", and
        // "&apos x" stays because apos needs its ";".
        const bool glued = j < raw.size() && (isAlnum(raw[j]) || raw[j] == '=');
        bool decoded = false;
        for (const NamedReference& ref : kNamed) {
            if (ref.name == name && (semicolon || (ref.legacy && !glued))) {
                appendUtf8(ref.cp, out);
                i = semicolon ? j + 1 : j;
                decoded = true;
                break;
            }
        }
        // An unknown or unfinished reference has only its "&" copied here; the characters of the
        // name follow as plain text.
        if (!decoded)
            out += raw[i++];
    }
    return out;
}

/// The charset named in a value such as "text/html; charset=gbk", found as a browser finds it
/// in a <meta> content: the first "charset" followed by "=", its value quoted or up to a blank
/// or ";".
std::string charsetIn(std::string_view text)
{
    // Each turn looks for the next "charset" from `at`. One not followed by "=" after blanks is
    // passed over, so "charset; charset=gbk" gives "gbk".
    for (std::size_t at = 0; at + 7 <= text.size();) {
        std::size_t found = std::string_view::npos;
        for (std::size_t i = at; i + 7 <= text.size(); ++i) {
            if (equalsCaseless(text.substr(i, 7), "charset")) {
                found = i;
                break;
            }
        }
        if (found == std::string_view::npos)
            return {};
        std::size_t i = found + 7;
        while (i < text.size() && isSpace(text[i]))
            ++i;
        if (i >= text.size() || text[i] != '=') {
            at = i;
            continue;
        }
        ++i;
        while (i < text.size() && isSpace(text[i]))
            ++i;
        // "charset=" with nothing after it, or with an unclosed quote, gives an empty result.
        if (i >= text.size())
            return {};
        if (text[i] == '"' || text[i] == '\'') {
            const std::size_t close = text.find(text[i], i + 1);
            if (close == std::string_view::npos)
                return {};
            return std::string(text.substr(i + 1, close - i - 1));
        }
        // Unquoted, the value ends at a blank or ";": "text/html; charset=gbk; x" gives "gbk".
        std::size_t end = i;
        while (end < text.size() && !isSpace(text[end]) && text[end] != ';')
            ++end;
        return std::string(text.substr(i, end - i));
    }
    return {};
}

} // namespace

// Link targets come out decoded and in page order. The first base tag with an href sets baseHref,
// and later base tags are ignored.
PageTags scanPageTags(std::string_view page)
{
    PageTags tags;
    TagReader reader(page);
    Tag tag;
    while (reader.next(tag)) {
        Attribute link;
        if (equalsCaseless(tag.name, "a") || equalsCaseless(tag.name, "area")) {
            link = Href;
        } else if (equalsCaseless(tag.name, "frame") || equalsCaseless(tag.name, "iframe")) {
            link = Src;
        } else {
            if (equalsCaseless(tag.name, "base") && !tags.baseHref && tag.values[Href])
                tags.baseHref = decodeReferences(*tag.values[Href]);
            continue;
        }
        // A link tag without its attribute adds nothing; one whose attribute has no value adds an
        // empty string.
        if (tag.values[link])
            tags.links.push_back(decodeReferences(*tag.values[link]));
    }
    return tags;
}

std::string metaCharset(std::string_view page)
{
    // Only the first 1024 bytes are read, so a meta tag cut by that boundary ends the search.
    TagReader reader(page.substr(0, 1024));
    Tag tag;
    while (reader.next(tag)) {
        if (!equalsCaseless(tag.name, "meta"))
            continue;
        // A non-empty charset attribute wins over http-equiv content in the same tag. The name is
        // returned as written, neither trimmed nor lower-cased.
        if (tag.values[Charset] && !tag.values[Charset]->empty())
            return std::string(*tag.values[Charset]);
        if (tag.values[HttpEquiv] && equalsCaseless(*tag.values[HttpEquiv], "content-type") &&
            tag.values[Content]) {
            std::string charset = charsetIn(*tag.values[Content]);
            if (!charset.empty())
                return charset;
        }
    }
    return {};
}

// The first refresh meta with a content, within the first 4096 bytes, decides the result.
std::string metaRefresh(std::string_view page, int maxSeconds)
{
    TagReader reader(page.substr(0, 4096));
    Tag tag;
    while (reader.next(tag)) {
        if (!equalsCaseless(tag.name, "meta") || !tag.values[HttpEquiv] ||
            !equalsCaseless(*tag.values[HttpEquiv], "refresh") || !tag.values[Content])
            continue;
        // "0;URL='…'", "3; url=…", "0,url=…": the wait, then the address, quoted or not.
        const std::string content = decodeReferences(*tag.values[Content]);
        std::string_view rest = content;
        std::size_t i = 0;
        while (i < rest.size() && isSpace(rest[i]))
            ++i;
        long wait = 0;
        std::size_t digits = 0;
        // Capped at 100000 so that a long run of digits cannot overflow.
        for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i, ++digits)
            wait = std::min(wait * 10 + (rest[i] - '0'), 100000L);
        while (i < rest.size() && rest[i] == '.') // fractions of a second count for nothing
            ++i;
        // A missing wait, or one past maxSeconds, gives no address: with maxSeconds 5, "10;url=x"
        // gives empty.
        if (digits == 0 || wait > maxSeconds)
            return {};
        while (i < rest.size() && (isSpace(rest[i]) || rest[i] == ';' || rest[i] == ','))
            ++i;
        rest.remove_prefix(i);
        // The "url=" prefix is optional and matched in any case; "url" without "=" after it stays
        // part of the address.
        if (rest.size() >= 3 && equalsCaseless(rest.substr(0, 3), "url")) {
            std::size_t j = 3;
            while (j < rest.size() && isSpace(rest[j]))
                ++j;
            if (j < rest.size() && rest[j] == '=') {
                ++j;
                while (j < rest.size() && isSpace(rest[j]))
                    ++j;
                rest.remove_prefix(j);
            }
        }
        // A quoted address ends at its matching quote, or at the end when that quote is missing:
        // "0; URL='/next'" gives "/next".
        if (!rest.empty() && (rest.front() == '\'' || rest.front() == '"')) {
            const std::size_t close = rest.find(rest.front(), 1);
            rest = rest.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                  : close - 1);
        }
        while (!rest.empty() && isSpace(rest.back()))
            rest.remove_suffix(1);
        return std::string(rest);
    }
    return {};
}

// Reads a Content-Type value by the same rules as a meta content: "text/html; charset=UTF-8" gives
// "UTF-8".
std::string charsetParameter(std::string_view contentType)
{
    return charsetIn(contentType);
}

} // namespace qorvane
