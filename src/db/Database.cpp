/*
 * Wraps one SQLite connection. open() checks the file, opens it for reading and writing, sets the
 * busy timeout, then reads the schema to prove it is a database. prepare() compiles exactly one
 * statement and binds its parameters. query() hands the statement to a Recordset, which steps to
 * the first record, while execute() steps it to the end. m_error is shared by all of them: each
 * failure sets it and each success clears it.
 */
#include "db/Database.h"

#include <sqlite3.h>
#include <utility>

namespace qorvane {
namespace {

// Another program (the command line beside the desktop window) may hold the file briefly.
constexpr int kBusyTimeoutMs = 2000;

bool bind(sqlite3_stmt* stmt, int index, const SqlValue& value)
{
    switch (value.type()) {
    case SqlValue::Type::Null:
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    case SqlValue::Type::Integer:
        return sqlite3_bind_int64(stmt, index, value.toInteger()) == SQLITE_OK;
    case SqlValue::Type::Real:
        return sqlite3_bind_double(stmt, index, value.toReal()) == SQLITE_OK;
    case SqlValue::Type::Text: {
        const std::string text = value.toText();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `text` is a local copy that dies
        // when bind returns.
        return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8) == SQLITE_OK;
    }
    }
    // Reached only for a type the switch does not list, and such a value fails to bind.
    return false;
}

// True for null, empty, or text of only whitespace and semicolons, so "select 1; " still counts as
// one statement while "select 1; select 2" does not.
bool onlyBlanks(const char* text)
{
    for (; text && *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n' && *text != ';')
            return false;
    }
    return true;
}

} // namespace

Database::~Database()
{
    close();
}

// The moved-from connection is left closed, so its destructor cannot close the handle a second
// time.
Database::Database(Database&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_error(std::move(other.m_error))
{
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool Database::open(const std::filesystem::path& path)
{
    close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        m_error = "no such file: " + path.string();
        return false;
    }
    // SQLite takes an empty file for an empty database; for us it is a damaged data file.
    if (std::filesystem::file_size(path, ec) == 0 || ec) {
        m_error = "not a database: " + path.string();
        return false;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // With no handle to ask, the message comes from the return code; closing a null handle
        // does nothing.
        m_error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    m_db = db;
    // Opening is lazy; reading the schema is what tells a database from any other file.
    Recordset schema = query("select count(*) from sqlite_master");
    if (!schema.ok() || schema.atEnd()) {
        // Saved before the closes, so the reason survives them.
        const std::string why = schema.error().empty() ? m_error : schema.error();
        schema.close();
        close();
        m_error = why;
        return false;
    }
    m_error.clear();
    return true;
}

void Database::close()
{
    if (m_db) {
        // The _v2 close waits for statements still open, which is what lets a Recordset outlive
        // its connection.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3_stmt* Database::prepare(std::string_view sql, std::span<const SqlValue> params)
{
    if (!m_db) {
        m_error = "database not open";
        return nullptr;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail) !=
        SQLITE_OK) {
        m_error = sqlite3_errmsg(m_db);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Success with no statement means the text held only blanks or comments.
    if (!stmt) {
        m_error = "empty statement";
        return nullptr;
    }
    // `tail` points just past the first statement; it is copied to a std::string because
    // onlyBlanks needs terminated text.
    const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    if (!onlyBlanks(std::string(rest).c_str())) {
        m_error = "more than one statement";
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // SQLite numbers parameters from 1, so the count must match exactly: two `?` marks with one
    // value are refused.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt)) {
        m_error = "statement wants " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                  " values, got " + std::to_string(params.size());
        sqlite3_finalize(stmt);
        return nullptr;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!bind(stmt, static_cast<int>(i) + 1, params[i])) {
            m_error = sqlite3_errmsg(m_db);
            sqlite3_finalize(stmt);
            return nullptr;
        }
    }
    m_error.clear();
    return stmt;
}

Recordset Database::query(std::string_view sql, std::span<const SqlValue> params)
{
    sqlite3_stmt* stmt = prepare(sql, params);
    if (!stmt)
        return Recordset(nullptr, m_error.empty() ? std::string("query failed") : m_error);
    Recordset records(stmt, {});
    // The Recordset constructor runs the first step, so an error there is already in the set and
    // is copied to m_error.
    if (!records.ok())
        m_error = records.error();
    return records;
}

bool Database::execute(std::string_view sql, std::span<const SqlValue> params)
{
    sqlite3_stmt* stmt = prepare(sql, params);
    if (!stmt)
        return false;
    int rc;
    // Any records the statement returns are stepped past and discarded.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        m_error = sqlite3_errmsg(m_db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

void Database::setBusyTimeout(int milliseconds)
{
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

bool Database::hasTable(std::string_view name)
{
    Recordset r = query("select count(*) from sqlite_master where type='table' and name=?", {name});
    // A failed query gives an empty value, which counts as 0, so the result is false and
    // lastError() holds the reason.
    return r.integer(1) > 0;
}

} // namespace qorvane
