#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qorvane {

/// Whether `host` (a name or an address, IPv6 in brackets or not) is this machine's own:
/// "localhost" and names under it, 127.0.0.0/8 and ::1.
bool isLoopbackHost(std::string_view host);

/// At most `limit` fetches in flight to one host at a time, among the fetchers of one run.
/// Hosts compare without regard to case; loopback hosts are never limited.
class HostLimiter {
public:
    /// A place among a host's fetches in flight, given back when destroyed.
    class Permit {
    public:
        Permit() = default;
        Permit(Permit&& other) noexcept;
        Permit& operator=(Permit&& other) noexcept;
        ~Permit();
        /// False only when the wait for a place was stopped.
        explicit operator bool() const { return m_granted; }

    private:
        friend class HostLimiter;
        Permit(HostLimiter* limiter, std::string host);
        void release();

        HostLimiter* m_limiter = nullptr; ///< null for a host that is not limited
        std::string m_host;
        bool m_granted = false;
    };

    explicit HostLimiter(int limit);
    HostLimiter(const HostLimiter&) = delete;
    HostLimiter& operator=(const HostLimiter&) = delete;

    /// Waits until `host` has a free place, or until `stop` is requested (an empty permit).
    Permit acquire(std::string_view host, std::stop_token stop);
    /// Fetches to `host` in flight now.
    std::size_t inFlight(std::string_view host) const;

private:
    void release(const std::string& host);

    const std::size_t m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_freed;
    /// Only hosts with a fetch in flight, so the map stays as small as the run.
    std::unordered_map<std::string, std::size_t> m_inFlight;
};

} // namespace qorvane
