#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "directory/CompanyRecord.h"

namespace qorvane {

/// A slot's record list. Record parsers append; the page's model and the export read. Row r
/// shows 序号 r + 1, so numbering starts again at 1 after clear(). Every operation is safe by
/// itself.
class DirectoryRecords {
public:
    /// Appends and returns the row count after it.
    std::size_t append(CompanyRecord record);
    std::size_t size() const;
    /// Rows [from, to), clipped to the rows there are.
    std::vector<CompanyRecord> rows(std::size_t from, std::size_t to) const;
    /// The same, or nullopt once a clear has ended generation `generation`.
    std::optional<std::vector<CompanyRecord>> rowsOf(std::uint64_t generation, std::size_t from,
                                                     std::size_t to) const;
    CompanyRecord at(std::size_t row) const;
    void clear();

    /// Rises with every clear, so a reader knows its rows are gone.
    std::uint64_t generation() const;

private:
    mutable std::mutex m_mutex;
    std::vector<CompanyRecord> m_rows;
    std::uint64_t m_generation = 0;
};

} // namespace qorvane
