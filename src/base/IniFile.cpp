/*
 * Keeps an INI file as a list of text lines, so that reading and changing keys leaves every other
 * line as it was when the file is written back. load() reads the bytes through readIniBytes,
 * converts them to UTF-8 and splits them into lines, noting the encoding, the line end and whether
 * the last line had one. value() and setValue() find a section header and then a key by scanning
 * those lines, and save() joins them again and writes them in the remembered encoding. An INI
 * whose file was too large keeps no lines and refuses save().
 */
#include "base/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "base/InputLimits.h"
#include "base/TextFile.h"

namespace qorvane {
namespace {

constexpr std::size_t npos = std::string::npos;

std::string_view trimBlanks(std::string_view s)
{
    // Only spaces and tabs count as blanks; a CR was already cut off each line by load().
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equalsAsciiCaseless(std::string_view a, std::string_view b)
{
    // std::ranges::equal also compares the lengths, so "Key" never matches "Keys"; bytes outside A
    // to Z, UTF-8 sequences included, must match exactly.
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

/// The name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trimBlanks(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    auto close = line.find(']');
    if (close == npos)
        return std::nullopt;
    // Text after the first ']' is ignored: "[ Main ] x" names "Main". "[]" gives an empty name
    // rather than nullopt.
    return trimBlanks(line.substr(1, close - 1));
}

/// The bytes of an INI file; nullopt when it is no regular file or cannot be read (`error` then
/// says why, if it was a folder or the system refused), and `tooLarge` (with nullopt) past the
/// bound, which is all that is read of it.
std::optional<std::string> readIniBytes(const std::filesystem::path& path, bool& tooLarge,
                                        std::error_code& error)
{
    const auto status = std::filesystem::status(path, error);
    if (error)
        return std::nullopt;
    if (std::filesystem::is_directory(status)) {
        error = std::make_error_code(std::errc::is_a_directory);
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status))
        return std::nullopt; // a FIFO or a device would never end, or end the program waiting
    // read(2) rather than a stream: a failing disk gives errno, where a stream stops as if at
    // the end. O_NONBLOCK keeps a FIFO swapped in since the check from blocking the open.
    const auto fail = [&error] {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail();
    std::string bytes;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            auto failed = fail();
            ::close(fd);
            return failed;
        }
        if (got == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(got));
        // Reading stops as soon as the bound is passed, so at most one 64 KiB block beyond
        // kMaxIniBytes is ever held.
        if (bytes.size() > inputlimits::kMaxIniBytes) {
            tooLarge = true;
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

IniFile IniFile::load(const std::filesystem::path& path, std::error_code* error)
{
    IniFile ini;
    std::error_code readError;
    auto bytes = readIniBytes(path, ini.m_tooLarge, readError);
    // A successful read leaves readError empty, so a caller's earlier error is cleared here.
    if (error)
        *error = readError;
    if (!bytes)
        return ini;
    ini.m_encoding = detectEncoding(*bytes);
    // Any encoding detectEncoding reports other than these four is read, and later written back,
    // as GB18030.
    if (ini.m_encoding != TextEncoding::Utf8 && ini.m_encoding != TextEncoding::Utf8Bom &&
        ini.m_encoding != TextEncoding::Utf16Le && ini.m_encoding != TextEncoding::Utf16Be)
        ini.m_encoding = TextEncoding::Gb18030;
    std::string text = toUtf8(*bytes, ini.m_encoding);

    // LF is kept only when the text has LF and no CR LF anywhere; a file mixing both, or with no
    // line end at all, is saved with CR LF throughout.
    if (text.find("\r\n") == npos && text.find('\n') != npos)
        ini.m_lineEnd = "\n";
    // For "a=1" with no trailing LF this is false, and save() then writes no line end after the
    // last line.
    ini.m_finalLineEnd = text.empty() || text.back() == '\n';
    std::size_t start = 0;
    // A trailing LF opens no extra line: "a\n\n" gives the lines "a" and "", and save() turns them
    // back into the same bytes.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ini.m_lines.emplace_back(line);
        start = end + 1;
    }
    return ini;
}

std::size_t IniFile::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        auto name = sectionName(m_lines[i]);
        if (name && equalsAsciiCaseless(*name, section))
            return i;
    }
    return npos;
}

std::size_t IniFile::findKey(std::size_t header, std::string_view key) const
{
    // The search ends at the next section header, so a key with the same name in a later section
    // is never found.
    for (std::size_t i = header + 1; i < m_lines.size(); ++i) {
        std::string_view line = m_lines[i];
        if (sectionName(line))
            break;
        std::string_view trimmed = trimBlanks(line);
        // Lines starting with ';' are comments and never match a key.
        if (trimmed.empty() || trimmed.front() == ';')
            continue;
        auto eq = line.find('=');
        if (eq != npos && equalsAsciiCaseless(trimBlanks(line.substr(0, eq)), key))
            return i;
    }
    return npos;
}

std::string IniFile::value(std::string_view section, std::string_view key) const
{
    std::size_t header = findSection(section);
    if (header == npos)
        return {};
    std::size_t line = findKey(header, key);
    if (line == npos)
        return {};
    std::string_view text = m_lines[line];
    // findKey only returns a line that holds '=', so this find succeeds; the value is all after
    // the first '=': "k = a=b" gives "a=b".
    return std::string(trimBlanks(text.substr(text.find('=') + 1)));
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    std::string entry = std::string(key) + "=" + std::string(value);
    std::size_t header = findSection(section);
    if (header == npos) {
        // A new section is set off by one blank line unless the file is empty or already ends
        // blank.
        if (!m_lines.empty() && !trimBlanks(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(std::move(entry));
        return;
    }
    std::size_t line = findKey(header, key);
    if (line != npos) {
        // The whole line becomes "key=value", so the key's spelling and spacing around '=' take
        // the caller's form.
        m_lines[line] = std::move(entry);
        return;
    }
    // After the section's last non-blank line.
    std::size_t insertAt = header + 1;
    // The blank lines closing a section stay after the new key: with "[A]", "x=1", "", "[B]",
    // insertAt ends at 2 and the new key goes before the blank line.
    for (std::size_t i = header + 1; i < m_lines.size() && !sectionName(m_lines[i]); ++i) {
        if (!trimBlanks(m_lines[i]).empty())
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(entry));
}

bool IniFile::save(const std::filesystem::path& path) const
{
    if (m_tooLarge)
        return false; // its other lines were never read: writing would lose them
    std::string text;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i];
        // The line end goes between lines, and after the last only if the file had one there.
        if (i + 1 < m_lines.size() || m_finalLineEnd)
            text += m_lineEnd;
    }
    return writeFileAtomically(path, fromUtf8(text, m_encoding));
}

std::string tooLargeIniText(const std::filesystem::path& path)
{
    return path.string() + " is larger than " + std::to_string(inputlimits::kMaxIniBytes) +
           " bytes and is not read";
}

} // namespace qorvane
