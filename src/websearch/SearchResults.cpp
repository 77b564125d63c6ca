/*
 * Keeps a slot's found numbers as rows behind one mutex, so extraction workers can append while a
 * reader takes rows by index or in batches. Rows from one page share a single address string.
 */
#include "websearch/SearchResults.h"

#include <algorithm>

namespace qorvane {

const std::string& SearchResult::url() const
{
    // A default-made row, such as at() returns past the end, has no page and reports this empty
    // string.
    static const std::string none;
    return page ? *page : none;
}

bool SearchResult::operator==(const SearchResult& other) const
{
    // Addresses are compared by their text, so rows holding separate copies of the same address
    // are equal.
    return serial == other.serial && number == other.number && url() == other.url();
}

void SearchResults::append(std::string_view number, std::string_view url)
{
    // The address is allocated before the lock is taken, which keeps the locked section short.
    auto page = std::make_shared<const std::string>(url);
    std::lock_guard lock(m_mutex);
    m_rows.push_back({m_rows.size() + 1, std::string(number), std::move(page)});
}

void SearchResults::appendPage(std::span<const std::string> numbers,
                               std::shared_ptr<const std::string> url)
{
    std::lock_guard lock(m_mutex);
    for (const std::string& number : numbers)
        m_rows.push_back({m_rows.size() + 1, number, url});
}

std::size_t SearchResults::size() const
{
    std::lock_guard lock(m_mutex);
    return m_rows.size();
}

SearchResult SearchResults::at(std::size_t row) const
{
    std::lock_guard lock(m_mutex);
    // A row past the end gives a default row with serial 0 instead of failing.
    return row < m_rows.size() ? m_rows[row] : SearchResult{};
}

std::vector<SearchResult> SearchResults::rows(std::size_t from, std::size_t to) const
{
    std::lock_guard lock(m_mutex);
    to = std::min(to, m_rows.size());
    if (from >= to)
        return {};
    return {m_rows.begin() + static_cast<std::ptrdiff_t>(from),
            m_rows.begin() + static_cast<std::ptrdiff_t>(to)};
}

void SearchResults::removeFirst(std::size_t count)
{
    std::lock_guard lock(m_mutex);
    count = std::min(count, m_rows.size());
    m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(count));
}

void SearchResults::clear()
{
    std::lock_guard lock(m_mutex);
    m_rows.clear();
}

} // namespace qorvane
