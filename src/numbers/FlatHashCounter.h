#pragma once

#include <cstddef>
#include <cstdint>

#include "numbers/FlatHashShape.h"
#include "numbers/LargeArray.h"

namespace qorvane {

/// A multiset of 64-bit keys below 2^63: counts per key, same layout as FlatHashSet.
class FlatHashCounter {
public:
    explicit FlatHashCounter(std::size_t maxKeys)
        : m_shape(maxKeys)
        , m_entries(m_shape.slots())
    {
    }

    /// Counts one more `key`; returns its new count.
    std::uint64_t add(std::uint64_t key)
    {
        Entry& e = find(key);
        e.key = key + 1;
        return ++e.count;
    }
    /// Takes one `key` off its count: false when none is left.
    bool takeOne(std::uint64_t key)
    {
        Entry& e = find(key);
        if (e.key == kEmpty || e.count == 0)
            return false;
        --e.count;
        return true;
    }
    std::uint64_t count(std::uint64_t key)
    {
        Entry& e = find(key);
        return e.key == kEmpty ? 0 : e.count;
    }
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&m_entries[m_shape.slot(key)], 1); }

private:
    // Entries hold key + 1, so that the zero-filled table starts empty.
    static constexpr std::uint64_t kEmpty = 0;
    struct Entry {
        std::uint64_t key;
        std::uint64_t count;
    };
    /// The entry of `key`, or the empty entry where it would go.
    Entry& find(std::uint64_t key)
    {
        std::size_t i = m_shape.slot(key);
        while (m_entries[i].key != key + 1 && m_entries[i].key != kEmpty)
            i = m_shape.next(i);
        return m_entries[i];
    }

    FlatHashShape m_shape;
    LargeArray<Entry> m_entries;
};

} // namespace qorvane
