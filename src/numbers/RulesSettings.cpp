/*
 * Maps the five rule keys of one ini section to RulesSettings and back, and turns the settings
 * into NumberRules. Every value is read as text, and only "1" switches writtenForms on. write
 * loads the existing file first so that its other keys survive. Both rule conversions go through
 * makeRules and differ only in whether carrier entries lose their surrounding blanks.
 */
#include "numbers/RulesSettings.h"

#include "base/IniFile.h"

namespace qorvane {
namespace {

constexpr const char* kFirstTwoKey = "手机号前两位";
constexpr const char* kMobileKey = "移动前三位";
constexpr const char* kUnicomKey = "联通前三位";
constexpr const char* kTelecomKey = "电信前三位";
constexpr const char* kWrittenFormsKey = "识别分隔号码";

// Strips only spaces and tabs from both ends; an all-blank text gives the empty text.
std::string trimBlanks(std::string s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && blank(s[begin]))
        ++begin;
    while (end > begin && blank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

NumberRules makeRules(const RulesSettings& settings, bool trim)
{
    NumberRules rules;
    rules.firstTwoDigits = settings.firstTwoDigits;
    rules.writtenForms = settings.writtenForms;
    // Indexed by the Carrier value, so each carrier in kCarriers must cast to 0, 1 or 2, in the
    // order mobile, unicom, telecom.
    const std::string* texts[] = {&settings.mobile, &settings.unicom, &settings.telecom};
    for (Carrier c : kCarriers) {
        auto entries = splitText(*texts[static_cast<std::size_t>(c)], ';');
        // With trim, an entry typed as " 134" becomes "134"; without, it stays as typed.
        if (trim) {
            for (auto& entry : entries)
                entry = trimBlanks(std::move(entry));
        }
        rules.prefixes(c) = std::move(entries);
    }
    return rules;
}

} // namespace

RulesSettings RulesSettings::read(const std::filesystem::path& iniPath, std::error_code* error)
{
    return fromIni(IniFile::load(iniPath, error));
}

RulesSettings RulesSettings::fromIni(const IniFile& ini)
{
    return {ini.value(kRulesSection, kFirstTwoKey), ini.value(kRulesSection, kMobileKey),
            ini.value(kRulesSection, kUnicomKey), ini.value(kRulesSection, kTelecomKey),
            ini.value(kRulesSection, kWrittenFormsKey) == "1"};
}

bool RulesSettings::write(const std::filesystem::path& iniPath) const
{
    std::error_code error;
    IniFile ini = IniFile::load(iniPath, &error);
    // A missing file still gets written, as a new one; any other read error returns before save.
    if (error && error != std::errc::no_such_file_or_directory)
        return false;
    ini.setValue(kRulesSection, kFirstTwoKey, firstTwoDigits);
    ini.setValue(kRulesSection, kMobileKey, mobile);
    ini.setValue(kRulesSection, kUnicomKey, unicom);
    ini.setValue(kRulesSection, kTelecomKey, telecom);
    ini.setValue(kRulesSection, kWrittenFormsKey, writtenForms ? "1" : "0");
    return ini.save(iniPath);
}

NumberRules RulesSettings::toStartupRules() const
{
    return makeRules(*this, true);
}

NumberRules RulesSettings::toTypedRules() const
{
    return makeRules(*this, false);
}

} // namespace qorvane
