#include "numbers/GrowingArray.h"

#include <cstdint>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Sanitizers.h"

namespace qorvane {
namespace {

/// A line of /proc/self/status in megabytes (VmRSS, VmHWM).
double statusMb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return -1;
}

TEST(GrowingArray, KeepsItsValuesFromTheHeapIntoAMappingAndBack)
{
    GrowingArray<std::uint64_t> a;
    // Past a megabyte the values move into a mapping of their own.
    for (std::uint64_t i = 0; i < 300'000; ++i)
        a.push_back(i);
    std::vector<std::uint64_t> expected(300'000);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), expected.begin(), expected.end()));

    a.insert(a.begin() + 1, 99);
    a.erase(a.begin() + 2, a.begin() + 4); // 1 and 2
    a.insert(a.end(), expected.begin(), expected.begin() + 3);
    EXPECT_EQ(a.size(), 300'002u);
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[1], 99u);
    EXPECT_EQ(a[2], 3u);
    EXPECT_EQ(a[300'001], 2u);

    GrowingArray<std::uint64_t> copy = a;
    a.resize(10);
    a.shrink_to_fit();
    EXPECT_LT(a.capacity(), 1024u);
    EXPECT_EQ(a[9], 10u);
    EXPECT_EQ(copy.size(), 300'002u);
    EXPECT_EQ(copy[299'999], 0u);

    GrowingArray<std::uint64_t> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved.size(), 300'002u);
    moved.release();
    EXPECT_EQ(moved.capacity(), 0u);
}

TEST(GrowingArray, GrowsInPlaceWithoutASecondCopy)
{
    // 128 MB of values, grown to 256 MB: a vector would hold the old block and its copy at once
    // (384 MB); the mapping moves its pages instead.
    constexpr std::size_t kHalf = 16 * 1024 * 1024;
    GrowingArray<std::uint64_t> a;
    a.reserve(kHalf);
    for (std::size_t i = 0; i < kHalf; ++i)
        a.push_back(i);
    const double before = statusMb("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts afresh from here
    for (std::size_t i = kHalf; i < 2 * kHalf; ++i)
        a.push_back(i);
    const double peak = statusMb("VmHWM");
    ASSERT_GT(before, 0);
    if (test::kMemoryBoundsHold) {
        EXPECT_LT(peak - before, 128 + 32) << "peak " << peak << " MB, before " << before << " MB";
    }
    EXPECT_EQ(a[kHalf - 1], kHalf - 1);
    EXPECT_EQ(a[2 * kHalf - 1], 2 * kHalf - 1);
}

} // namespace
} // namespace qorvane
