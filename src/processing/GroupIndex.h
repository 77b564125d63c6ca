#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qorvane {

/// Numbers the distinct keys of a grouping in the order they are first seen: 0, 1, 2, …
/// Keys of up to 7 bytes and keys of up to 17 digits are packed into one word and found in a
/// flat table; other keys go to a string map. The last key is remembered, since lists often
/// hold runs of one group.
class GroupIndex {
public:
    GroupIndex();

    /// The id of `key`, adding it as the next id when it is new.
    std::uint32_t idOf(std::string_view key);
    std::size_t size() const { return m_count; }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    /// False when the key has no one-word form.
    static bool pack(std::string_view key, std::uint64_t& packed);
    std::uint32_t idOfPacked(std::uint64_t packed);
    void grow();

    std::vector<std::uint64_t> m_slotKeys;
    std::vector<std::uint32_t> m_slotIds;
    std::size_t m_used = 0;
    int m_bits = 0;
    std::unordered_map<std::string, std::uint32_t> m_long;
    std::uint32_t m_count = 0;
    std::string m_lastKey;
    std::uint32_t m_lastId = 0;
    bool m_hasLast = false;
};

} // namespace qorvane
