/*
 * Converts a SqlValue to text, integer or real, whatever type it holds. NULL gives the empty text
 * or 0. Out-of-range reals and over-long digit runs saturate at the int64 limits instead of
 * overflowing.
 */
#include "db/SqlValue.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sqlite3.h>

namespace qorvane {

std::string SqlValue::toText() const
{
    switch (type()) {
    case Type::Null:
        return {};
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_value));
    case Type::Real: {
        // The same rendering SQLite gives a real read as text.
        char* text = sqlite3_mprintf("%!.15g", std::get<double>(m_value));
        std::string result = text ? text : "";
        sqlite3_free(text);
        return result;
    }
    case Type::Text:
        return std::get<std::string>(m_value);
    }
    return {};
}

std::int64_t SqlValue::toInteger() const
{
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Integer:
        return std::get<std::int64_t>(m_value);
    case Type::Real: {
        const double value = std::trunc(std::get<double>(m_value));
        if (std::isnan(value))
            return 0;
        // 9.2233720368547758e18 is 2^63, one past the largest int64. Converting a double at or
        // beyond it is undefined, so 1e19 saturates to the maximum.
        if (value >= 9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::max();
        if (value <= -9.2233720368547758e18)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(value);
    }
    case Type::Text: {
        const std::string& text = std::get<std::string>(m_value);
        std::size_t i = 0;
        // Leading spaces and tabs are skipped, so " -42abc" reads as -42.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negative = text[i++] == '-';
        std::int64_t value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            const int digit = text[i] - '0';
            // The check runs before the multiply. "99999999999999999999" stops at its nineteenth
            // digit and returns the maximum. "-9223372036854775808" also saturates, to the
            // minimum.
            if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
                return negative ? std::numeric_limits<std::int64_t>::min()
                                : std::numeric_limits<std::int64_t>::max();
            value = value * 10 + digit;
        }
        return negative ? -value : value;
    }
    }
    return 0;
}

double SqlValue::toReal() const
{
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_value));
    case Type::Real:
        return std::get<double>(m_value);
    case Type::Text:
        // strtod reads only the leading number, so text without one gives 0.
        return std::strtod(std::get<std::string>(m_value).c_str(), nullptr);
    }
    return 0;
}

} // namespace qorvane
