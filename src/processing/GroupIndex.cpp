/*
 * Assigns dense ids to grouping keys through an open-addressed table of one-word packed keys, with
 * a string map for keys that do not pack. idOf tries the cached last key, then packs and probes.
 * Both paths take new ids from m_count, so ids stay consecutive across the table and the map. The
 * table starts at 64 slots and doubles once more than half of them are used.
 */
#include "processing/GroupIndex.h"

#include <cstring>

namespace qorvane {

GroupIndex::GroupIndex()
{
    m_bits = 6;
    m_slotKeys.assign(std::size_t(1) << m_bits, kEmpty);
    m_slotIds.assign(m_slotKeys.size(), 0);
}

bool GroupIndex::pack(std::string_view key, std::uint64_t& packed)
{
    if (key.size() <= 7) {
        // Bit 63 clear: the length in bits 56..58 and the bytes below.
        std::uint64_t bytes = 0;
        if (!key.empty()) // an empty view may have no data at all, which memcpy must not see
            std::memcpy(&bytes, key.data(), key.size());
        // The length keeps a key apart from the same key with a trailing zero byte, and the clear
        // bit 63 keeps short keys apart from the digit form.
        packed = (std::uint64_t(key.size()) << 56) | bytes;
        return true;
    }
    if (key.size() > 17)
        return false;
    // Bit 63 set: the length in bits 57..61 and the digits' value below (10^17 < 2^57).
    std::uint64_t value = 0;
    for (char c : key) {
        const auto d = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
        if (d > 9)
            return false;
        value = value * 10 + d;
    }
    // With a length of at most 17, bit 62 stays clear, so no packed key ever equals kEmpty.
    packed = (std::uint64_t(1) << 63) | (std::uint64_t(key.size()) << 57) | value;
    return true;
}

void GroupIndex::grow()
{
    std::vector<std::uint64_t> keys(std::size_t(1) << (m_bits + 1), kEmpty);
    std::vector<std::uint32_t> ids(keys.size(), 0);
    ++m_bits;
    const std::size_t mask = keys.size() - 1;
    for (std::size_t i = 0; i < m_slotKeys.size(); ++i) {
        if (m_slotKeys[i] == kEmpty)
            continue;
        std::size_t at =
            static_cast<std::size_t>((m_slotKeys[i] * 0x9E3779B97F4A7C15ULL) >> (64 - m_bits));
        while (keys[at] != kEmpty)
            at = (at + 1) & mask;
        keys[at] = m_slotKeys[i];
        ids[at] = m_slotIds[i];
    }
    m_slotKeys.swap(keys);
    m_slotIds.swap(ids);
}

std::uint32_t GroupIndex::idOfPacked(std::uint64_t packed)
{
    const std::size_t mask = m_slotKeys.size() - 1;
    std::size_t at = static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ULL) >> (64 - m_bits));
    while (m_slotKeys[at] != kEmpty) {
        if (m_slotKeys[at] == packed)
            return m_slotIds[at];
        at = (at + 1) & mask;
    }
    m_slotKeys[at] = packed;
    m_slotIds[at] = m_count;
    // Growing right after an insert keeps at least half the slots empty, so every probe loop
    // reaches an empty slot.
    if (++m_used * 2 > m_slotKeys.size())
        grow();
    return m_count++;
}

std::uint32_t GroupIndex::idOf(std::string_view key)
{
    if (m_hasLast && key == m_lastKey)
        return m_lastId;
    std::uint64_t packed = 0;
    std::uint32_t id;
    if (pack(key, packed)) {
        id = idOfPacked(packed);
    } else {
        auto [it, added] = m_long.try_emplace(std::string(key), m_count);
        if (added)
            ++m_count;
        id = it->second;
    }
    m_lastKey.assign(key);
    m_lastId = id;
    m_hasLast = true;
    return id;
}

} // namespace qorvane
