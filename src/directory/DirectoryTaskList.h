#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "directory/DirectoryTask.h"

namespace qorvane {

/// The task list: at most ten tasks, the row position (from 1) of a task being its slot.
/// Workers write status and counters into rows while the page reads them, so every operation
/// is safe by itself; a version number tells the page's model that something changed.
class DirectoryTaskList {
public:
    static constexpr std::size_t kMaxTasks = 10;

    std::size_t size() const;
    std::optional<DirectoryTask> at(std::size_t row) const;
    std::vector<DirectoryTask> rows() const;

    void append(DirectoryTask task);
    void remove(std::size_t row);
    void replaceAll(std::vector<DirectoryTask> tasks);

    /// Writes one cell of a row; a row that no longer exists is left alone.
    void setCell(std::size_t row, DirectoryTask::Column column, std::string text);
    /// A cell's text, or the empty text when the row does not exist.
    std::string cell(std::size_t row, DirectoryTask::Column column) const;

    /// A record is to be added to the slot of `row`, whose record list will then hold
    /// `recordRows`: unless 完成数量 has already reached 采集数量, 完成数量 := the larger of
    /// 完成数量 + 1 and `recordRows`, 进度 follows. The count is a hard limit, decided here under
    /// the lock that counts. Returns whether the record was counted, with the 完成数量 and
    /// 采集数量 after it as whole numbers (not counted, both 0, when the row does not exist).
    struct Count {
        bool counted = false;
        long long done = 0;
        long long collect = 0;
    };
    Count countRecord(std::size_t row, std::size_t recordRows);

    /// Rises with every change.
    std::uint64_t version() const;

private:
    mutable std::mutex m_mutex;
    std::vector<DirectoryTask> m_rows;
    std::uint64_t m_version = 0;
};

/// The whole number of a counter text (leading digits; anything else gives 0).
long long counterValue(const std::string& text);

/// 进度: done × 100 / collect rounded to two decimals, without trailing zeros, then "%"
/// ("33.33%", "100%", "12.5%").
std::string progressText(long long done, long long collect);

} // namespace qorvane
