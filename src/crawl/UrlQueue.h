#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace qorvane {

/// Addresses waiting to be searched for numbers, first in first out, each at most once at a
/// time. Every operation is safe by itself: producers append while extraction workers take.
class UrlQueue {
public:
    /// Appends `url` unless it is already waiting (a hash lookup). Returns whether it was added.
    bool appendIfAbsent(std::string url);
    /// Takes the first address out of the queue.
    std::optional<std::string> takeFirst();
    bool contains(const std::string& url) const;
    std::size_t size() const;
    bool empty() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::unordered_set<std::string> m_waiting;
    std::deque<const std::string*> m_order; ///< into m_waiting, whose nodes never move
};

} // namespace qorvane
