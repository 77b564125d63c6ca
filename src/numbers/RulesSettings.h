#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "base/IniFile.h"
#include "numbers/NumberRules.h"

namespace qorvane {

/// The settings of section "系统设置" of sys.ini, as the settings window shows them.
struct RulesSettings {
    std::string firstTwoDigits; // 手机号前两位
    std::string mobile;         // 移动前三位
    std::string unicom;         // 联通前三位
    std::string telecom;        // 电信前三位
    bool writtenForms = false;  // 识别分隔号码: "1" is on, anything else or nothing off

    /// Reads the file now; a missing or unreadable file or key gives the empty text. `error`,
    /// if given, says why the file could not be read (see IniFile::load).
    static RulesSettings read(const std::filesystem::path& iniPath,
                              std::error_code* error = nullptr);
    /// The same from a file already loaded.
    static RulesSettings fromIni(const IniFile& ini);
    /// Writes the five keys in their order, keeping the rest of the file. Returns false on
    /// failure, and without writing when the file is there but cannot be read or is too large
    /// to read: its other keys would be lost.
    bool write(const std::filesystem::path& iniPath) const;

    /// The rules at start-up: carrier entries trimmed of blanks.
    NumberRules toStartupRules() const;
    /// The rules after the settings window is confirmed: entries exactly as typed.
    NumberRules toTypedRules() const;

    bool operator==(const RulesSettings&) const = default;
};

inline constexpr const char* kRulesSection = "系统设置";

} // namespace qorvane
