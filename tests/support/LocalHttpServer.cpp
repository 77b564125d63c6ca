#include "support/LocalHttpServer.h"

#include <stdexcept>

namespace qorvane::test {

LocalHttpServer::LocalHttpServer()
{
    // Enough threads for a hundred keep-alive clients at once, as a crawl slot can have.
    m_server.new_task_queue = [] { return new httplib::ThreadPool(128); };
    m_server.set_logger([this](const httplib::Request& request, const httplib::Response&) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request.target);
    });
    // bind_to_any_port yields the chosen port, or -1 when none could be bound.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("cannot bind a port on 127.0.0.1");
}

LocalHttpServer::~LocalHttpServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    // Stalled handlers are woken first, so none sleeps on through the shutdown.
    m_closing.notify_all();
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LocalHttpServer::get(const std::string& pattern, httplib::Server::Handler handler)
{
    m_server.Get(pattern, std::move(handler));
}

void LocalHttpServer::page(const std::string& path, std::string body)
{
    m_server.Get(path, [body = std::move(body)](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "text/html");
    });
}

void LocalHttpServer::start()
{
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() only ends a server that is already running.
    while (!m_server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LocalHttpServer::host() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string LocalHttpServer::url(const std::string& path) const
{
    return "http://" + host() + path;
}

bool LocalHttpServer::stall(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // Once the server is closing the predicate is true, so wait_for returns true and this returns
    // false. A full wait gives true.
    return !m_closing.wait_for(lock, duration, [this] { return m_closed; });
}

std::vector<std::string> LocalHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LocalHttpServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

} // namespace qorvane::test
