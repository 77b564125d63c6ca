/*
 * Tests LineBuffer, which appends each added line with a given line end and hands the bytes to a
 * write callback in blocks of a chosen size. The first test compares the written bytes with the
 * plain joined text for block sizes from one byte to a megabyte. The second checks that a refused
 * write makes add and flush report false from then on.
 */
#include "numbers/LineBuffer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qorvane {
namespace {

TEST(LineBuffer, SameBytesAsJoiningTheLinesWhateverTheBlockSize)
{
    // Lines of 23, 24 and 25 bytes plus CR LF make 25, 26 and 27 bytes, so they fall just under,
    // on and just over the 24- and 26-byte blocks.
    const std::vector<std::string> lines{"13800138000",        "",
                                         std::string(23, 'a'), std::string(24, 'b'),
                                         std::string(25, 'c'), std::string(100, 'd'),
                                         "无号码行",           "x"};
    std::string expected;
    for (const auto& line : lines)
        expected += line + "\r\n";
    for (std::size_t block : {1, 2, 11, 24, 26, 64, 1 << 20}) {
        std::string written;
        std::size_t writes = 0;
        LineBuffer buffer(
            [&](std::string_view bytes) {
                written.append(bytes);
                ++writes;
                return true;
            },
            "\r\n", block);
        for (const auto& line : lines)
            EXPECT_TRUE(buffer.add(line));
        EXPECT_TRUE(buffer.flush());
        EXPECT_EQ(written, expected) << "block " << block;
        // The whole text is 212 bytes, far below a megabyte, so the only write happens at flush.
        if (block == 1 << 20) {
            EXPECT_EQ(writes, 1u);
        }
    }
}

TEST(LineBuffer, AFailedWriteStaysFailed)
{
    int calls = 0;
    // The callback refuses its first call and accepts later ones; with 4-byte blocks the 13 bytes
    // of the first line force that first write at once.
    LineBuffer buffer([&](std::string_view) { return ++calls > 1; }, "\n", 4);
    EXPECT_FALSE(buffer.add("13800138000")); // the first block is refused
    EXPECT_FALSE(buffer.add("1"));
    EXPECT_FALSE(buffer.flush());
    EXPECT_EQ(calls, 1); // nothing is written after a failure
}

} // namespace
} // namespace qorvane
