#pragma once

#include <filesystem>
#include <string>

#include "base/IniFile.h"

namespace qorvane {

/// How the crawlers treat the sites they fetch from, from section "搜索引擎" of sys.ini; both
/// the web search and the directory read it when a run starts.
///  - "每主机并发数": at most this many fetches of a run in flight to one host at a time
///    (a whole number from 1; anything else gives 8). Loopback hosts are not limited.
///  - "遵守robots": "0" turns off reading robots.txt for site tasks; on otherwise.
///  - "代理": the proxy every fetch goes through, "http://host:port" or "socks5://host:port";
///    empty for none. Loopback addresses are fetched directly.
struct CrawlSettings {
    static constexpr const char* kSection = "搜索引擎";
    static constexpr const char* kPerHostKey = "每主机并发数";
    static constexpr const char* kRobotsKey = "遵守robots";
    static constexpr const char* kProxyKey = "代理";
    static constexpr int kDefaultPerHost = 8;
    /// More than a run has threads: no limit in effect.
    static constexpr int kMaxPerHost = 1000;

    int perHostLimit = kDefaultPerHost;
    bool obeyRobots = true;
    std::string proxy;

    /// The settings from sys.ini; a missing file or key keeps the default.
    static CrawlSettings load(const std::filesystem::path& iniPath);
    static CrawlSettings fromIni(const IniFile& ini);
};

} // namespace qorvane
