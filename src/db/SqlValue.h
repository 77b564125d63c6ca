#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qorvane {

/// One value going into a statement as a bound parameter, or coming out of a record as a
/// column, with its type.
class SqlValue {
public:
    enum class Type { Null, Integer, Real, Text };

    SqlValue() = default; // NULL
    SqlValue(std::nullptr_t) {}
    SqlValue(int value)
        : m_value(std::int64_t{value})
    {
    }
    SqlValue(long value)
        : m_value(std::int64_t{value})
    {
    }
    SqlValue(long long value)
        : m_value(std::int64_t{value})
    {
    }
    SqlValue(double value)
        : m_value(value)
    {
    }
    SqlValue(std::string value)
        : m_value(std::move(value))
    {
    }
    SqlValue(std::string_view value)
        : m_value(std::string(value))
    {
    }
    SqlValue(const char* value)
        : m_value(std::string(value))
    {
    }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }

    /// Numbers as their decimal text (a real as SQLite prints it), NULL as the empty text.
    std::string toText() const;
    /// Reals truncated toward zero; texts by their leading decimal digits; NULL gives 0.
    std::int64_t toInteger() const;
    /// Integers converted, texts by their leading number; NULL gives 0.
    double toReal() const;

    bool operator==(const SqlValue&) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string> m_value;
};

} // namespace qorvane
