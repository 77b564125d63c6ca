#include "base/TextFile.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::TempDir;

TEST(TextFile, AtomicWriteReplacesWholeFileAndLeavesNoTemporary)
{
    TempDir dir;
    const auto path = dir.write("out.txt", "old");
    ASSERT_TRUE(writeFileAtomically(path, "new\r\n"));
    EXPECT_EQ(dir.read("out.txt"), "new\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(TextFile, AbandonedWriteKeepsTheEarlierFile)
{
    TempDir dir;
    const auto path = dir.write("out.txt", "earlier");
    {
        AtomicFileWriter writer(path);
        ASSERT_TRUE(writer.write("half of it"));
    } // never committed
    EXPECT_EQ(dir.read("out.txt"), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(TextFile, UnwritablePlaceFails)
{
    TempDir dir;
    EXPECT_FALSE(writeFileAtomically(dir.file("missing/out.txt"), "x"));
    EXPECT_FALSE(readFileBytes(dir.file("missing.txt")));
}

} // namespace
} // namespace qorvane
