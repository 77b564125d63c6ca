#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qorvane {

/// An open-addressing set of 64-bit keys below 2^63 (the digit handles of NumberList): one
/// flat array, linear probing, no per-key allocation. Sized once for the most keys it will see.
class FlatHashSet {
public:
    explicit FlatHashSet(std::size_t maxKeys) { init(maxKeys); }

    /// True when `key` was not in the set yet.
    bool insert(std::uint64_t key)
    {
        std::size_t i = slot(key);
        while (true) {
            std::uint64_t here = m_keys[i];
            if (here == key)
                return false;
            if (here == kEmpty) {
                m_keys[i] = key;
                return true;
            }
            i = (i + 1) & m_mask;
        }
    }
    bool contains(std::uint64_t key) const
    {
        for (std::size_t i = slot(key);; i = (i + 1) & m_mask) {
            if (m_keys[i] == key)
                return true;
            if (m_keys[i] == kEmpty)
                return false;
        }
    }
    /// Starts loading the key's slot, so that a later insert does not wait for memory.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&m_keys[slot(key)], 1); }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);
    void init(std::size_t maxKeys)
    {
        // At most two thirds full, however many of the keys are distinct.
        std::size_t capacity = 16;
        m_bits = 4;
        while (capacity < maxKeys + maxKeys / 2) {
            capacity <<= 1;
            ++m_bits;
        }
        m_mask = capacity - 1;
        m_keys.reset(new std::uint64_t[capacity]);
        for (std::size_t i = 0; i < capacity; ++i)
            m_keys[i] = kEmpty;
    }
    std::size_t slot(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - m_bits));
    }

    std::unique_ptr<std::uint64_t[]> m_keys;
    std::size_t m_mask = 0;
    int m_bits = 0;
};

} // namespace qorvane
