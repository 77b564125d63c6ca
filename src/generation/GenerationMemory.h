#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorvane {

/// What one generated number costs: a NumberList holds an 11-digit number as one 8-byte handle.
/// The list grows in place and its view keeps nothing per row, so that is all a number adds.
inline constexpr std::uint64_t kBytesPerNumber = sizeof(std::uint64_t);

/// Shown when the machine refuses the memory after all (other programs took it meanwhile).
inline constexpr const char* kOutOfMemoryText =
    "内存不足，号码没有生成。请少选一些号码段，或先导出并清空列表。";

/// Memory a generation of `segmentCount` segments asks for at its peak: the new numbers, and the
/// chunks on their way from the worker to the list (a fixed amount).
std::uint64_t generationBytes(std::uint64_t segmentCount);

/// The "MemAvailable:" line of /proc/meminfo, in bytes; nullopt when it is not there.
std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo);

/// Memory the machine can give without swapping: MemAvailable, or the free physical pages
/// where /proc/meminfo cannot be read; nullopt when neither can be told.
std::optional<std::uint64_t> availableMemory();

/// Empty when the generation fits into three quarters of `available` (or when nothing is
/// known about the memory); otherwise the message that refuses it.
std::string generationMemoryRefusal(std::uint64_t segmentCount,
                                    std::optional<std::uint64_t> available);

} // namespace qorvane
