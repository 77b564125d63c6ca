#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qorvane::le {

// The binary Office formats store their integers little-endian, at any byte offset. The caller
// checks that the bytes lie inside `b`.

inline std::uint16_t u16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

inline std::uint32_t u32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2))
                                                        << 16;
}

} // namespace qorvane::le
