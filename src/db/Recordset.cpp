/*
 * A forward-only cursor that owns one prepared statement. The constructor steps to the first
 * record. step() finalizes the statement at the end or on an error, so a null m_stmt means "at
 * end", and m_error tells a failure from an ordinary end. Column numbers start at 1 here, while
 * SQLite's start at 0.
 */
#include "db/Recordset.h"

#include <sqlite3.h>
#include <utility>

namespace qorvane {

Recordset::Recordset(sqlite3_stmt* stmt, std::string error)
    : m_stmt(stmt)
    , m_error(std::move(error))
{
    // A null statement is a query that failed to prepare; the set stays at its end and keeps the
    // given error.
    if (m_stmt)
        step();
}

Recordset::~Recordset()
{
    close();
}

// The moved-from set is left at its end, so it finalizes nothing.
Recordset::Recordset(Recordset&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_error(std::move(other.m_error))
{
}

Recordset& Recordset::operator=(Recordset&& other) noexcept
{
    if (this != &other) {
        close();
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void Recordset::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return;
    if (rc != SQLITE_DONE)
        m_error = sqlite3_errmsg(sqlite3_db_handle(m_stmt));
    close();
}

void Recordset::next()
{
    if (m_stmt)
        step();
}

void Recordset::close()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

bool Recordset::hasColumn(int column) const
{
    return m_stmt && column >= 1 && column <= sqlite3_column_count(m_stmt);
}

SqlValue Recordset::value(int column) const
{
    // Empty text rather than NULL, so text() and integer() give "" and 0.
    if (!hasColumn(column))
        return SqlValue(std::string());
    const int i = column - 1;
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return SqlValue(static_cast<long long>(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL:
        return SqlValue();
    default: {
        // Text and blobs alike come back as their bytes.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
        const int size = sqlite3_column_bytes(m_stmt, i);
        // A zero-length value can return a null pointer; it then becomes the empty string.
        return SqlValue(std::string(bytes ? bytes : "", static_cast<std::size_t>(size)));
    }
    }
}

std::string Recordset::text(int column) const
{
    return value(column).toText();
}

std::int64_t Recordset::integer(int column) const
{
    return value(column).toInteger();
}

int Recordset::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

int Recordset::columnPosition(std::string_view name) const
{
    // The first column with the name wins; the result counts from 1.
    for (int i = 0; i < columnCount(); ++i) {
        const char* columnName = sqlite3_column_name(m_stmt, i);
        if (columnName && name == columnName)
            return i + 1;
    }
    return 0;
}

} // namespace qorvane
