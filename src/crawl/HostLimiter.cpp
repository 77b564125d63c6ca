/*
 * Counts fetches in flight per lower-cased host under a mutex, and makes callers wait on a
 * condition variable while a host is at its limit. acquire returns a move-only Permit that holds
 * the limiter and the host. Its destructor or move-assignment calls release, which decrements the
 * count, erases a host that reaches zero and wakes every waiter. Loopback hosts, recognised by
 * name or by parsed address, get a granted Permit with no limiter, so they are never counted.
 */
#include "crawl/HostLimiter.h"

#include <algorithm>
#include <arpa/inet.h>
#include <utility>

namespace qorvane {
namespace {

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

} // namespace

bool isLoopbackHost(std::string_view host)
{
    const std::string name = lowerCase(host);
    // The length test requires a label before ".localhost", which is itself ten characters.
    if (name == "localhost" || (name.size() > 10 && name.ends_with(".localhost")))
        return true;
    std::string address = name;
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        // An IPv4 loopback address written the IPv6 way.
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

HostLimiter::Permit::Permit(HostLimiter* limiter, std::string host)
    : m_limiter(limiter)
    , m_host(std::move(host))
    , m_granted(true)
{
}

HostLimiter::Permit::Permit(Permit&& other) noexcept
    : m_limiter(std::exchange(other.m_limiter, nullptr))
    , m_host(std::move(other.m_host))
    , m_granted(std::exchange(other.m_granted, false))
{
}

HostLimiter::Permit& HostLimiter::Permit::operator=(Permit&& other) noexcept
{
    if (this != &other) {
        release();
        m_limiter = std::exchange(other.m_limiter, nullptr);
        m_host = std::move(other.m_host);
        m_granted = std::exchange(other.m_granted, false);
    }
    return *this;
}

HostLimiter::Permit::~Permit()
{
    release();
}

void HostLimiter::Permit::release()
{
    if (m_limiter)
        m_limiter->release(m_host);
    m_limiter = nullptr;
    m_granted = false;
}

HostLimiter::HostLimiter(int limit)
    : m_limit(static_cast<std::size_t>(std::max(limit, 1)))
{
}

HostLimiter::Permit HostLimiter::acquire(std::string_view host, std::stop_token stop)
{
    if (isLoopbackHost(host))
        return Permit(nullptr, {});
    std::string key = lowerCase(host);
    std::unique_lock lock(m_mutex);
    // The stop token's callback notifies the variable, so a stop ends the wait at once.
    if (!m_freed.wait(lock, stop, [&] {
            auto at = m_inFlight.find(key);
            return at == m_inFlight.end() || at->second < m_limit;
        }))
        return Permit();
    ++m_inFlight[key];
    return Permit(this, std::move(key));
}

std::size_t HostLimiter::inFlight(std::string_view host) const
{
    std::lock_guard lock(m_mutex);
    auto at = m_inFlight.find(lowerCase(host));
    return at == m_inFlight.end() ? 0 : at->second;
}

void HostLimiter::release(const std::string& host)
{
    {
        std::lock_guard lock(m_mutex);
        auto at = m_inFlight.find(host);
        if (at != m_inFlight.end() && --at->second == 0)
            m_inFlight.erase(at);
    }
    // Every waiter is woken, outside the lock, because waiters may wait for different hosts;
    // waking only one could leave the waiter for the freed host asleep.
    m_freed.notify_all();
}

} // namespace qorvane
