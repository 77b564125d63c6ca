#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qorvane {

/// A multiset of 64-bit keys below 2^63: counts per key, same layout as FlatHashSet.
class FlatHashCounter {
public:
    explicit FlatHashCounter(std::size_t maxKeys)
    {
        std::size_t capacity = 16;
        m_bits = 4;
        while (capacity < maxKeys + maxKeys / 2) {
            capacity <<= 1;
            ++m_bits;
        }
        m_mask = capacity - 1;
        m_entries.reset(new Entry[capacity]);
        for (std::size_t i = 0; i < capacity; ++i)
            m_entries[i] = Entry{kEmpty, 0};
    }

    /// Counts one more `key`; returns its new count.
    std::uint64_t add(std::uint64_t key)
    {
        Entry& e = find(key);
        e.key = key;
        return ++e.count;
    }
    /// Takes one `key` off its count: false when none is left.
    bool takeOne(std::uint64_t key)
    {
        Entry& e = find(key);
        if (e.key != key || e.count == 0)
            return false;
        --e.count;
        return true;
    }
    std::uint64_t count(std::uint64_t key)
    {
        Entry& e = find(key);
        return e.key == key ? e.count : 0;
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    struct Entry {
        std::uint64_t key;
        std::uint64_t count;
    };
    /// The entry of `key`, or the empty entry where it would go.
    Entry& find(std::uint64_t key)
    {
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - m_bits));
        while (m_entries[i].key != key && m_entries[i].key != kEmpty)
            i = (i + 1) & m_mask;
        return m_entries[i];
    }

    std::unique_ptr<Entry[]> m_entries;
    std::size_t m_mask = 0;
    int m_bits = 0;
};

} // namespace qorvane
