#pragma once

#include <cstddef>
#include <cstdint>

#include "numbers/LargeArray.h"

namespace qorvane {

/// An open-addressing set of 64-bit keys below 2^63 (the digit handles of NumberList): one
/// flat array, linear probing, no per-key allocation. Sized once for the most keys it will see.
class FlatHashSet {
public:
    explicit FlatHashSet(std::size_t maxKeys)
        : m_bits(bitsFor(maxKeys))
        , m_mask((std::size_t(1) << m_bits) - 1)
        , m_keys(m_mask + 1)
    {
    }

    /// True when `key` was not in the set yet.
    bool insert(std::uint64_t key)
    {
        const std::uint64_t stored = key + 1;
        std::size_t i = slot(key);
        while (true) {
            std::uint64_t here = m_keys[i];
            if (here == stored)
                return false;
            if (here == kEmpty) {
                m_keys[i] = stored;
                return true;
            }
            i = (i + 1) & m_mask;
        }
    }
    bool contains(std::uint64_t key) const
    {
        for (std::size_t i = slot(key);; i = (i + 1) & m_mask) {
            if (m_keys[i] == key + 1)
                return true;
            if (m_keys[i] == kEmpty)
                return false;
        }
    }
    /// Starts loading the key's slot, so that a later insert does not wait for memory.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&m_keys[slot(key)], 1); }

private:
    // Slots hold key + 1, so that the zero-filled table starts empty.
    static constexpr std::uint64_t kEmpty = 0;
    static int bitsFor(std::size_t maxKeys)
    {
        // At most two thirds full, however many of the keys are distinct.
        int bits = 4;
        while ((std::size_t(1) << bits) < maxKeys + maxKeys / 2)
            ++bits;
        return bits;
    }
    std::size_t slot(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - m_bits));
    }

    int m_bits;
    std::size_t m_mask;
    LargeArray<std::uint64_t> m_keys;
};

} // namespace qorvane
