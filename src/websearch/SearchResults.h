#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

/// One row of a slot's result list.
struct SearchResult {
    std::uint64_t serial = 0; ///< 序号: the row count + 1 when the row was added
    std::string number;       ///< 手机号
    std::string url;          ///< 网址: the page the number was found on
    bool operator==(const SearchResult&) const = default;
};

/// A slot's result list. Extraction workers append; the page's model (or the command line)
/// reads the rows that have arrived, in batches. Every operation is safe by itself.
class SearchResults {
public:
    void append(std::string_view number, std::string_view url);
    std::size_t size() const;
    SearchResult at(std::size_t row) const;
    /// Rows [from, to), clipped to the rows there are.
    std::vector<SearchResult> rows(std::size_t from, std::size_t to) const;
    /// Removes the first `count` rows (those an export wrote); later rows keep their serials.
    void removeFirst(std::size_t count);
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<SearchResult> m_rows;
};

} // namespace qorvane
