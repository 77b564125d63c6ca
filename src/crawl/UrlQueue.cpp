/*
 * A queue without duplicates: a hash set owns the waiting strings, and a deque of pointers into it
 * keeps their order. Both are changed together under one mutex.
 */
#include "crawl/UrlQueue.h"

namespace qorvane {

bool UrlQueue::appendIfAbsent(std::string url)
{
    std::lock_guard lock(m_mutex);
    auto [at, added] = m_waiting.insert(std::move(url));
    if (added)
        m_order.push_back(&*at);
    return added;
}

std::optional<std::string> UrlQueue::takeFirst()
{
    std::lock_guard lock(m_mutex);
    if (m_order.empty())
        return std::nullopt;
    const std::string* first = m_order.front();
    m_order.pop_front();
    // extract unlinks the node, so the string is moved out without a copy. The element exists
    // because every pointer in m_order names a set element.
    auto node = m_waiting.extract(*first);
    return std::move(node.value());
}

bool UrlQueue::contains(const std::string& url) const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.contains(url);
}

std::size_t UrlQueue::size() const
{
    std::lock_guard lock(m_mutex);
    return m_order.size();
}

bool UrlQueue::empty() const
{
    return size() == 0;
}

void UrlQueue::clear()
{
    std::lock_guard lock(m_mutex);
    m_order.clear();
    m_waiting.clear();
}

} // namespace qorvane
