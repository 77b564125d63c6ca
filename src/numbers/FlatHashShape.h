#pragma once

#include <cstddef>
#include <cstdint>

namespace qorvane {

/// The shape the flat hash tables share: a power-of-two number of slots, at most two thirds
/// full however many of the keys are distinct, and a multiplicative hash to a key's first slot.
struct FlatHashShape {
    explicit FlatHashShape(std::size_t maxKeys)
        : bits(bitsFor(maxKeys))
        , mask((std::size_t(1) << bits) - 1)
    {
    }

    std::size_t slots() const { return mask + 1; }
    std::size_t slot(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
    }
    std::size_t next(std::size_t i) const { return (i + 1) & mask; }

    int bits;
    std::size_t mask;

private:
    static int bitsFor(std::size_t maxKeys)
    {
        int bits = 4;
        while ((std::size_t(1) << bits) < maxKeys + maxKeys / 2)
            ++bits;
        return bits;
    }
};

} // namespace qorvane
