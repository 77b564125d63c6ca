#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/SqlValue.h"

struct sqlite3_stmt;

namespace qorvane {

/// The records of one query, read forward one at a time. The first record, if any, is current
/// from the start. Columns are counted from 1.
class Recordset {
public:
    Recordset() = default; // empty: at its end
    ~Recordset();
    Recordset(Recordset&& other) noexcept;
    Recordset& operator=(Recordset&& other) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    /// True when there is no current record: an empty result, past the last record, or a failure.
    bool atEnd() const { return m_stmt == nullptr; }
    /// Makes the following record current.
    void next();
    /// False when the query could not run or stopped on an error; the set is then at its end.
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    /// The value of column `column` of the current record, with its type. With no current
    /// record, or no such column, it is the empty text.
    SqlValue value(int column) const;
    /// value(column) as text: numbers in decimal, NULL and a missing value as the empty text.
    std::string text(int column) const;
    /// value(column) as a whole number: reals truncated toward zero, a missing value 0.
    std::int64_t integer(int column) const;

    int columnCount() const;
    /// The position (from 1) of the column named `name`, or 0 when the result has none.
    int columnPosition(std::string_view name) const;

    /// Releases the statement; the set is then at its end. The destructor does the same.
    void close();

private:
    friend class Database;
    Recordset(sqlite3_stmt* stmt, std::string error);
    /// Steps to the next row; finalizes at the end or on an error.
    void step();
    bool hasColumn(int column) const;

    sqlite3_stmt* m_stmt = nullptr;
    std::string m_error;
};

} // namespace qorvane
