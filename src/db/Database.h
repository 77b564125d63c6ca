#pragma once

#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "db/Recordset.h"
#include "db/SqlValue.h"

struct sqlite3;

namespace qorvane {

/// One connection to an SQLite database file, closed by its destructor. Values reach a statement
/// only as parameters bound to its `?` marks, in order, so quotes in them need no care.
/// One thread at a time. A record set still open when the connection closes stays readable;
/// the file is released when the last of them closes.
class Database {
public:
    Database() = default; // closed
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Opens an existing database file for reading and writing. Never creates one: a missing
    /// file, an empty one, or one that is not an SQLite database fails (lastError() says why).
    bool open(const std::filesystem::path& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    /// Why the last open, query or execute failed; empty after a success.
    const std::string& lastError() const { return m_error; }

    /// Runs a query; its first record, if any, is current. A failed query gives a record set
    /// at its end whose ok() is false.
    Recordset query(std::string_view sql, std::span<const SqlValue> params);
    Recordset query(std::string_view sql, std::initializer_list<SqlValue> params = {})
    {
        return query(sql, std::span<const SqlValue>(params.begin(), params.size()));
    }

    /// Runs one statement that returns no records (insert, update, delete, create, drop).
    bool execute(std::string_view sql, std::span<const SqlValue> params);
    bool execute(std::string_view sql, std::initializer_list<SqlValue> params = {})
    {
        return execute(sql, std::span<const SqlValue>(params.begin(), params.size()));
    }

    /// How long a statement waits for another connection's lock before it fails (2 s from
    /// open on).
    void setBusyTimeout(int milliseconds);

    /// False also when the schema cannot be read; lastError() then says why.
    bool hasTable(std::string_view name);

private:
    /// Prepares one statement and binds `params`; nullptr (with m_error set) on failure.
    sqlite3_stmt* prepare(std::string_view sql, std::span<const SqlValue> params);

    sqlite3* m_db = nullptr;
    std::string m_error;
};

} // namespace qorvane
