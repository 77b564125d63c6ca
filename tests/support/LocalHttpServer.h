#pragma once

#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qorvane::test {

/// An HTTP server on 127.0.0.1 and a free port, inside the test process. Add the handlers with
/// get(), then start(). Handlers that stall (a server that never answers, one that drips) wait
/// with stall(), which ends early when the server shuts down, so the destructor never hangs.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void get(const std::string& pattern, httplib::Server::Handler handler);
    /// Serves `body` as text/html at `path`.
    void page(const std::string& path, std::string body);
    /// Starts listening; handlers must be added before.
    void start();

    int port() const { return m_port; }
    /// "127.0.0.1:PORT"
    std::string host() const;
    /// "http://127.0.0.1:PORT" + path
    std::string url(const std::string& path) const;

    /// Waits `duration`; returns false at once when the server is shutting down.
    bool stall(std::chrono::milliseconds duration);

    /// Every request target (path and query as sent), in arrival order.
    std::vector<std::string> requests() const;
    std::size_t requestCount() const;

    httplib::Server& server() { return m_server; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_closing;
    bool m_closed = false;
    std::vector<std::string> m_requests;
};

} // namespace qorvane::test
