#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

/// One row of a slot's result list.
struct SearchResult {
    std::uint64_t serial = 0; ///< 序号: the row count + 1 when the row was added
    std::string number;       ///< 手机号
    /// 网址: the page the number was found on, one copy shared by all the rows of a page, so
    /// that a page of many numbers behind a long address costs one address, not one a row.
    std::shared_ptr<const std::string> page;

    const std::string& url() const;
    bool operator==(const SearchResult& other) const;
};

/// A slot's result list. Extraction workers append; the page's model (or the command line)
/// reads the rows that have arrived, in batches. Every operation is safe by itself.
class SearchResults {
public:
    void append(std::string_view number, std::string_view url);
    /// Appends a row for each of `numbers`, in order, all sharing `url`.
    void appendPage(std::span<const std::string> numbers, std::shared_ptr<const std::string> url);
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
