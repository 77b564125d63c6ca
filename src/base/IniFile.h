#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/Encoding.h"

namespace qorvane {

/// A Windows-style INI file, kept line by line so that saving changes only the keys set.
/// Section and key names compare without regard to ASCII case, as the Windows profile API does.
/// The file's encoding (UTF-8, with or without BOM, UTF-16 or GBK) and line ends are kept;
/// a new file is UTF-8 with CR LF.
class IniFile {
public:
    /// A missing or unreadable file gives an empty INI; `error`, if given, then says why
    /// (no_such_file_or_directory for a missing one) and is cleared after a read. Anything but
    /// a regular file or a folder also gives an empty INI, without error, as does a file larger
    /// than inputlimits::kMaxIniBytes (see tooLarge()).
    static IniFile load(const std::filesystem::path& path, std::error_code* error = nullptr);

    /// Whether the file was left unread for its size; such an INI is never saved over it.
    bool tooLarge() const { return m_tooLarge; }

    /// The value with surrounding blanks removed; the empty text when the section or key is
    /// missing.
    std::string value(std::string_view section, std::string_view key) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    /// Writes to a temporary file and renames it into place. Returns false on failure, and for
    /// an INI whose file was too large to read.
    bool save(const std::filesystem::path& path) const;

    TextEncoding encoding() const { return m_encoding; }

private:
    /// Index of the section header, or npos.
    std::size_t findSection(std::string_view section) const;
    /// Index of the key's line inside the section starting after `header`, or npos.
    std::size_t findKey(std::size_t header, std::string_view key) const;

    std::vector<std::string> m_lines;
    std::string m_lineEnd = "\r\n";
    TextEncoding m_encoding = TextEncoding::Utf8;
    bool m_finalLineEnd = true;
    bool m_tooLarge = false;
};

/// "PATH is larger than N bytes and is not read", for the warnings about such a file.
std::string tooLargeIniText(const std::filesystem::path& path);

} // namespace qorvane
