#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/IniFile.h"

namespace qorvane {

/// The four search engines of 2012, whose hosts sys.ini may still name.
enum class Engine { Baidu, Yahoo, Soso, Sogou };
inline constexpr std::array<Engine, 4> kEngines{Engine::Baidu, Engine::Yahoo, Engine::Soso,
                                                Engine::Sogou};

/// Where the four engines of 2012 are reached: a host with an optional port each, from section
/// "搜索引擎" of sys.ini (keys "百度", "雅虎", "搜搜", "搜狗"), falling back to the public hosts.
/// Their definitions live in engines.ini now; these keys set the hosts of those definitions.
class EngineHosts {
public:
    static constexpr const char* kSection = "搜索引擎";

    /// The engines' public hosts.
    EngineHosts();
    /// The hosts from sys.ini; a missing file or key keeps the public host.
    static EngineHosts load(const std::filesystem::path& iniPath);
    static EngineHosts fromIni(const IniFile& ini);

    static const char* key(Engine engine);
    /// The name of the engine's definition in engines.ini.
    static const char* classicName(Engine engine);
    static const char* publicHost(Engine engine);

    const std::string& host(Engine engine) const;
    void setHost(Engine engine, std::string host);

private:
    std::array<std::string, 4> m_hosts;
};

} // namespace qorvane
