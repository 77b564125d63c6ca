/*
 * Reads the directory hosts from the settings section, with each empty or absent key taking its
 * public default, and tells a task's site from its URL by the Alibaba domain.
 */
#include "directory/DirectoryHosts.h"

namespace qorvane {

DirectoryHosts::DirectoryHosts(std::string alibaba, std::string hc360, std::string alibabaDomain)
    : m_alibaba(std::move(alibaba))
    , m_hc360(std::move(hc360))
    , m_alibabaDomain(std::move(alibabaDomain))
{
}

DirectoryHosts DirectoryHosts::load(const std::filesystem::path& iniPath)
{
    return fromIni(IniFile::load(iniPath));
}

DirectoryHosts DirectoryHosts::fromIni(const IniFile& ini)
{
    // Any empty value takes the fallback, so a key set to nothing cannot empty a host.
    auto read = [&ini](const char* key, const char* fallback) {
        std::string value = ini.value(kSection, key);
        return value.empty() ? std::string(fallback) : value;
    };
    return DirectoryHosts(read(kAlibabaKey, kPublicAlibabaHost), read(kHc360Key, kPublicHc360Host),
                          read(kAlibabaDomainKey, kPublicAlibabaDomain));
}

DirectorySite DirectoryHosts::siteOfUrl(std::string_view url) const
{
    // An empty domain makes every URL HC360; otherwise a match anywhere in the URL, a query
    // parameter included, counts as Alibaba.
    return !m_alibabaDomain.empty() && url.find(m_alibabaDomain) != std::string_view::npos
               ? DirectorySite::Alibaba
               : DirectorySite::Hc360;
}

} // namespace qorvane
