#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/IniFile.h"

namespace qorvane {

/// The two business directories a task searches.
enum class DirectorySite { Alibaba, Hc360 };

/// Where the directories are reached: section "企业名录" of sys.ini, each a host with an
/// optional port, falling back to the services' public hosts.
///  - "阿里巴巴": the Alibaba company-search host;
///  - "慧聪": the HC360 search host;
///  - "阿里巴巴域名": the domain that marks Alibaba task URLs, company links and pages.
class DirectoryHosts {
public:
    static constexpr const char* kSection = "企业名录";
    static constexpr const char* kAlibabaKey = "阿里巴巴";
    static constexpr const char* kHc360Key = "慧聪";
    static constexpr const char* kAlibabaDomainKey = "阿里巴巴域名";

    static constexpr const char* kPublicAlibabaHost = "search.china.alibaba.com";
    static constexpr const char* kPublicHc360Host = "s.hc360.com";
    static constexpr const char* kPublicAlibabaDomain = "alibaba.com";

    /// The public hosts.
    DirectoryHosts() = default;
    DirectoryHosts(std::string alibaba, std::string hc360, std::string alibabaDomain);
    /// The hosts from sys.ini; a missing file or key keeps the public host.
    static DirectoryHosts load(const std::filesystem::path& iniPath);
    static DirectoryHosts fromIni(const IniFile& ini);

    const std::string& alibaba() const { return m_alibaba; }
    const std::string& hc360() const { return m_hc360; }
    const std::string& alibabaDomain() const { return m_alibabaDomain; }

    /// The site of a stored task: Alibaba when its url contains the Alibaba domain.
    DirectorySite siteOfUrl(std::string_view url) const;

private:
    std::string m_alibaba = kPublicAlibabaHost;
    std::string m_hc360 = kPublicHc360Host;
    std::string m_alibabaDomain = kPublicAlibabaDomain;
};

} // namespace qorvane
