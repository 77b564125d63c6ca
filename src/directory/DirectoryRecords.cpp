/*
 * Keeps a slot's company records in one vector behind a mutex, and each method holds the lock for
 * its whole body, so a parser's append never interleaves with a reader's copy. Readers always get
 * copies, never references. clear() drops the rows, frees their storage and raises the generation,
 * which rowsOf checks under the same lock, so a reader holding an older generation gets nullopt
 * instead of rows from a new run.
 */
#include "directory/DirectoryRecords.h"

#include <algorithm>

namespace qorvane {

std::size_t DirectoryRecords::append(CompanyRecord record)
{
    std::lock_guard lock(m_mutex);
    m_rows.push_back(std::move(record));
    return m_rows.size();
}

std::size_t DirectoryRecords::size() const
{
    std::lock_guard lock(m_mutex);
    return m_rows.size();
}

std::vector<CompanyRecord> DirectoryRecords::rows(std::size_t from, std::size_t to) const
{
    std::lock_guard lock(m_mutex);
    // Clipping keeps both iterators in range: from 1000 and to 2000 over 1500 rows gives rows 1000
    // to 1499, and from 1600 gives nothing.
    to = std::min(to, m_rows.size());
    if (from >= to)
        return {};
    return {m_rows.begin() + static_cast<std::ptrdiff_t>(from),
            m_rows.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::optional<std::vector<CompanyRecord>>
DirectoryRecords::rowsOf(std::uint64_t generation, std::size_t from, std::size_t to) const
{
    std::lock_guard lock(m_mutex);
    if (generation != m_generation)
        return std::nullopt;
    to = std::min(to, m_rows.size());
    if (from >= to)
        return std::vector<CompanyRecord>{};
    return std::vector<CompanyRecord>(m_rows.begin() + static_cast<std::ptrdiff_t>(from),
                                      m_rows.begin() + static_cast<std::ptrdiff_t>(to));
}

CompanyRecord DirectoryRecords::at(std::size_t row) const
{
    std::lock_guard lock(m_mutex);
    // An index past the end yields an empty record rather than throwing.
    return row < m_rows.size() ? m_rows[row] : CompanyRecord{};
}

void DirectoryRecords::clear()
{
    std::lock_guard lock(m_mutex);
    m_rows.clear();
    m_rows.shrink_to_fit();
    ++m_generation;
}

std::uint64_t DirectoryRecords::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

} // namespace qorvane
