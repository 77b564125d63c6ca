/*
 * Estimates the peak memory of a generation and compares it with what the machine reports as
 * available. When the run does not fit, it builds a refusal message. availableMemory() prefers the
 * MemAvailable line of /proc/meminfo and falls back to sysconf's free physical pages.
 * generationMemoryRefusal() takes that figure and lets a run use three quarters of it.
 */
#include "generation/GenerationMemory.h"

#include <charconv>
#include <unistd.h>

#include "base/TextFile.h"
#include "generation/GenerationRun.h"
#include "generation/Segment.h"

namespace qorvane {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::string mebibytes(std::uint64_t bytes)
{
    // Rounds up: 1 byte and exactly 1 MiB both give "1MB".
    return std::to_string((bytes + kMiB - 1) / kMiB) + "MB";
}

} // namespace

std::uint64_t generationBytes(std::uint64_t segmentCount)
{
    // Chunks waiting, the one being made and the one being appended.
    constexpr std::uint64_t inFlight = (GenerationRun::kWaitingChunks + 2) *
                                       GenerationRun::kSegmentsPerChunk * kNumbersPerSegment *
                                       kBytesPerNumber;
    // The fixed part is 6 × 100 × 10,000 × 8 = 48,000,000 bytes. 1,000 segments add 80,000,000 to
    // it.
    return segmentCount * kNumbersPerSegment * kBytesPerNumber + inFlight;
}

std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo)
{
    constexpr std::string_view kKey = "MemAvailable:";
    std::size_t at = 0;
    // Scans line by line. The first line that starts with the key decides, and the others are
    // skipped.
    while (at < meminfo.size()) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos)
            end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kKey))
            continue;
        line.remove_prefix(kKey.size());
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        std::uint64_t kib = 0;
        auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), kib);
        // A key with no number after it gives nullopt, so availableMemory() then asks sysconf.
        if (ec != std::errc() || rest == line.data())
            return std::nullopt;
        return kib * 1024; // the kernel writes "kB" and means KiB
    }
    return std::nullopt;
}

std::optional<std::uint64_t> availableMemory()
{
    if (auto meminfo = readFileBytes("/proc/meminfo"))
        if (auto bytes = parseMemAvailable(*meminfo))
            return bytes;
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it cannot tell. Zero is treated the same way.
    if (pages <= 0 || pageSize <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::string generationMemoryRefusal(std::uint64_t segmentCount,
                                    std::optional<std::uint64_t> available)
{
    // Unknown memory never refuses a run.
    if (!available)
        return {};
    const std::uint64_t needed = generationBytes(segmentCount);
    // A quarter stays for the rest of the program and the machine, so nothing starts swapping.
    const std::uint64_t usable = *available / 4 * 3;
    if (needed <= usable)
        return {};
    return "号码段太多，无法生成：" + std::to_string(segmentCount) + "个号码段共" +
           std::to_string(segmentCount * kNumbersPerSegment) + "个号码，约需" + mebibytes(needed) +
           "内存，本机现在只有" + mebibytes(*available) +
           "可用。请少选一些号码段，或先导出并清空列表。";
}

} // namespace qorvane
