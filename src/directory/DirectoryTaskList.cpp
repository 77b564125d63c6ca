/*
 * Keeps the task rows behind one mutex, so the workers' writes of status and counters and the
 * page's reads each see a whole row. Reads return copies, and every write that changes something
 * raises m_version. countRecord checks and updates 完成数量 in one locked step, so parsers running at
 * the same time cannot push it past 采集数量.
 */
#include "directory/DirectoryTaskList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qorvane {

std::size_t DirectoryTaskList::size() const
{
    std::lock_guard lock(m_mutex);
    return m_rows.size();
}

std::optional<DirectoryTask> DirectoryTaskList::at(std::size_t row) const
{
    std::lock_guard lock(m_mutex);
    if (row >= m_rows.size())
        return std::nullopt;
    // The row is returned as a copy, so the caller never holds a reference past the lock.
    return m_rows[row];
}

std::vector<DirectoryTask> DirectoryTaskList::rows() const
{
    std::lock_guard lock(m_mutex);
    return m_rows;
}

void DirectoryTaskList::append(DirectoryTask task)
{
    std::lock_guard lock(m_mutex);
    m_rows.push_back(std::move(task));
    ++m_version;
}

void DirectoryTaskList::remove(std::size_t row)
{
    std::lock_guard lock(m_mutex);
    if (row < m_rows.size()) {
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
        ++m_version;
    }
}

void DirectoryTaskList::replaceAll(std::vector<DirectoryTask> tasks)
{
    std::lock_guard lock(m_mutex);
    m_rows = std::move(tasks);
    ++m_version;
}

void DirectoryTaskList::setCell(std::size_t row, DirectoryTask::Column column, std::string text)
{
    std::lock_guard lock(m_mutex);
    if (row >= m_rows.size())
        return;
    std::string& cell = m_rows[row].cell(column);
    // Writing the same text leaves the version alone, so the model is not told of a change.
    if (cell != text) {
        cell = std::move(text);
        ++m_version;
    }
}

std::string DirectoryTaskList::cell(std::size_t row, DirectoryTask::Column column) const
{
    std::lock_guard lock(m_mutex);
    return row < m_rows.size() ? m_rows[row].cell(column) : std::string();
}

DirectoryTaskList::Count DirectoryTaskList::countRecord(std::size_t row, std::size_t recordRows)
{
    std::lock_guard lock(m_mutex);
    if (row >= m_rows.size())
        return {};
    DirectoryTask& task = m_rows[row];
    const long long before = counterValue(task.done);
    const long long collect = counterValue(task.collect);
    if (before >= collect)
        return {false, before, collect};
    // Example: done "3" with recordRows 7 gives 7; done "7" with recordRows 5 gives 8.
    const long long done = std::max(before + 1, static_cast<long long>(recordRows));
    task.done = std::to_string(done);
    task.progress = progressText(done, collect);
    ++m_version;
    return {true, done, collect};
}

std::uint64_t DirectoryTaskList::version() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

long long counterValue(const std::string& text)
{
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Once the value reaches 10^12, further digits are ignored, which keeps it from
        // overflowing. "12a" gives 12 and "" gives 0.
        if (value < 1'000'000'000'000LL)
            value = value * 10 + (c - '0');
    }
    return value;
}

std::string progressText(long long done, long long collect)
{
    if (collect <= 0)
        return "0%";
    // Rounds at the hundredths: 1 of 3 gives 33.333…, which becomes 3333.33, rounds to 3333 and
    // ends as 33.33.
    const double percent =
        std::round(static_cast<double>(done) * 100.0 / static_cast<double>(collect) * 100.0) /
        100.0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", percent);
    std::string text = buffer;
    // "12.50" becomes "12.5", and "100.00" loses its zeros and then its dot to become "100"; 0
    // done gives "0%".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text + "%";
}

} // namespace qorvane
