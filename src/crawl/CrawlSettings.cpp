/*
 * Builds CrawlSettings from the three keys of the ini section, turning the per-host text into a
 * bounded number.
 */
#include "crawl/CrawlSettings.h"

#include <algorithm>
#include <charconv>

namespace qorvane {
namespace {

int perHostLimitOf(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    // A run of digits too large for int still means no limit: "99999999999" gives kMaxPerHost,
    // while a negative one that size falls through to the default.
    if (error == std::errc::result_out_of_range && at == end && text.front() != '-')
        return CrawlSettings::kMaxPerHost;
    if (text.empty() || error != std::errc() || at != end || value < 1)
        return CrawlSettings::kDefaultPerHost;
    return std::min(value, CrawlSettings::kMaxPerHost);
}

} // namespace

CrawlSettings CrawlSettings::load(const std::filesystem::path& iniPath)
{
    return fromIni(IniFile::load(iniPath));
}

CrawlSettings CrawlSettings::fromIni(const IniFile& ini)
{
    CrawlSettings settings;
    settings.perHostLimit = perHostLimitOf(ini.value(kSection, kPerHostKey));
    // Any value but exactly "0", an empty one included, leaves robots on.
    settings.obeyRobots = ini.value(kSection, kRobotsKey) != "0";
    settings.proxy = ini.value(kSection, kProxyKey);
    return settings;
}

} // namespace qorvane
