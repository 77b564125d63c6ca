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

TEST(TextFile, WriterByNameGoesThroughATemporary)
{
    TempDir dir;
    const auto path = dir.write("book.xls", "earlier");
    auto count = [&] { return std::distance(std::filesystem::directory_iterator(dir.path()), {}); };
    // A writer that fails, and one that throws, leave the earlier file and nothing else.
    EXPECT_FALSE(writeThroughTemporary(path, [](const std::filesystem::path& temp) {
        return writeFileAtomically(temp, "half") && false;
    }));
    EXPECT_THROW(writeThroughTemporary(path,
                                       [](const std::filesystem::path&) -> bool {
                                           throw std::runtime_error("out of room");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(dir.read("book.xls"), "earlier");
    EXPECT_EQ(count(), 1);
    // A writer that succeeds is renamed into place.
    EXPECT_TRUE(writeThroughTemporary(path, [&](const std::filesystem::path& temp) {
        EXPECT_EQ(temp.parent_path(), path.parent_path());
        return writeFileAtomically(temp, "whole");
    }));
    EXPECT_EQ(dir.read("book.xls"), "whole");
    EXPECT_EQ(count(), 1);
}

TEST(TextFile, UnwritablePlaceFails)
{
    TempDir dir;
    EXPECT_FALSE(writeFileAtomically(dir.file("missing/out.txt"), "x"));
    EXPECT_FALSE(readFileBytes(dir.file("missing.txt")));
}

TEST(TextFile, ReadingSaysWhyWhatIsNoReadableFileFails)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        std::filesystem::path path;
        std::errc why;
    };
    const Case cases[] = {
        {dir.file("folder"), std::errc::is_a_directory},
        {dir.file("missing"), std::errc::no_such_file_or_directory},
        {dir.file("missing/below"), std::errc::no_such_file_or_directory},
    };
    for (const Case& c : cases) {
        std::error_code error;
        EXPECT_EQ(readFileBytes(c.path, &error), std::nullopt) << c.path;
        EXPECT_EQ(error, c.why) << c.path << ": " << error.message();
    }
    // A file whose size the system reports as 0 is still read to its end.
    std::error_code error = std::make_error_code(std::errc::io_error);
    const auto status = readFileBytes("/proc/self/status", &error);
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Pid:"), std::string::npos);
    EXPECT_FALSE(error);
    const std::string big(300000, 'x');
    EXPECT_EQ(readFileBytes(dir.write("big", big)), big);
}

} // namespace
} // namespace qorvane
