/*
 * Keeps one host text per engine, filled with the public hosts by the constructor and overridden
 * from sys.ini by fromIni, with load reading the file first. The engine's enum position indexes
 * both m_hosts and kEngines. The static key, classicName and publicHost map each engine to fixed
 * text.
 */
#include "websearch/EngineHosts.h"

namespace qorvane {
namespace {

// Baidu maps to 0, Yahoo 1, Soso 2, Sogou 3, matching the order of kEngines.
std::size_t index(Engine engine)
{
    return static_cast<std::size_t>(engine);
}

} // namespace

EngineHosts::EngineHosts()
{
    for (Engine engine : kEngines)
        m_hosts[index(engine)] = publicHost(engine);
}

EngineHosts EngineHosts::load(const std::filesystem::path& iniPath)
{
    return fromIni(IniFile::load(iniPath));
}

EngineHosts EngineHosts::fromIni(const IniFile& ini)
{
    EngineHosts hosts;
    for (Engine engine : kEngines) {
        std::string host = ini.value(kSection, key(engine));
        // A missing or empty value keeps the public host the constructor set, so only engines
        // named with a value change.
        if (!host.empty())
            hosts.setHost(engine, std::move(host));
    }
    return hosts;
}

const char* EngineHosts::key(Engine engine)
{
    switch (engine) {
    case Engine::Baidu:
        return "百度";
    case Engine::Yahoo:
        return "雅虎";
    case Engine::Soso:
        return "搜搜";
    case Engine::Sogou:
        return "搜狗";
    }
    // Reached only for a value outside the four enumerators; the same holds for the two switches
    // below.
    return "";
}

const char* EngineHosts::classicName(Engine engine)
{
    switch (engine) {
    case Engine::Baidu:
        return "百度（经典）";
    case Engine::Yahoo:
        return "雅虎";
    case Engine::Soso:
        return "搜搜";
    case Engine::Sogou:
        return "搜狗（经典）";
    }
    return "";
}

const char* EngineHosts::publicHost(Engine engine)
{
    switch (engine) {
    case Engine::Baidu:
        return "www.baidu.com";
    case Engine::Yahoo:
        return "www.yahoo.cn";
    case Engine::Soso:
        return "www.soso.com";
    case Engine::Sogou:
        return "www.sogou.com";
    }
    return "";
}

const std::string& EngineHosts::host(Engine engine) const
{
    return m_hosts[index(engine)];
}

void EngineHosts::setHost(Engine engine, std::string host)
{
    m_hosts[index(engine)] = std::move(host);
}

} // namespace qorvane
