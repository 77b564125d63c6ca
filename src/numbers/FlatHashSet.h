#pragma once

#include <cstddef>
#include <cstdint>

#include "numbers/FlatHashShape.h"
#include "numbers/LargeArray.h"

namespace qorvane {

/// An open-addressing set of 64-bit keys below 2^63 (the digit handles of NumberList): one
/// flat array, linear probing, no per-key allocation. Sized once for the most keys it will see.
class FlatHashSet {
public:
    explicit FlatHashSet(std::size_t maxKeys)
        : m_shape(maxKeys)
        , m_keys(m_shape.slots())
    {
    }

    /// True when `key` was not in the set yet.
    bool insert(std::uint64_t key)
    {
        const std::uint64_t stored = key + 1;
        std::size_t i = m_shape.slot(key);
        while (true) {
            std::uint64_t here = m_keys[i];
            if (here == stored)
                return false;
            if (here == kEmpty) {
                m_keys[i] = stored;
                return true;
            }
            i = m_shape.next(i);
        }
    }
    bool contains(std::uint64_t key) const
    {
        for (std::size_t i = m_shape.slot(key);; i = m_shape.next(i)) {
            if (m_keys[i] == key + 1)
                return true;
            if (m_keys[i] == kEmpty)
                return false;
        }
    }
    /// Starts loading the key's slot, so that a later insert does not wait for memory.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&m_keys[m_shape.slot(key)], 1); }

private:
    // Slots hold key + 1, so that the zero-filled table starts empty.
    static constexpr std::uint64_t kEmpty = 0;

    FlatHashShape m_shape;
    LargeArray<std::uint64_t> m_keys;
};

} // namespace qorvane
