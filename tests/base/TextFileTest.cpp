#include "base/TextFile.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

/// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every writer renames a temporary file into place; over a FIFO, a device or a symbolic link
// that rename once replaced what was there with a regular file, and reported success.
TEST(TextFile, WritesThroughSymbolicLinksAndRefusesWhatIsNoRegularFile)
{
    namespace fs = std::filesystem;
    using Write = std::function<bool(const fs::path&)>;
    const std::pair<const char*, Write> writers[] = {
        {"writeFileAtomically", [](const fs::path& p) { return writeFileAtomically(p, "new"); }},
        {"AtomicFileWriter",
         [](const fs::path& p) {
             AtomicFileWriter writer(p);
             return writer.write("new") && writer.commit();
         }},
        {"writeThroughTemporary",
         [](const fs::path& p) {
             return writeThroughTemporary(
                 p, [](const fs::path& temp) { return writeFileAtomically(temp, "new"); });
         }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        TempDir dir;
        fs::create_directory(dir.file("sub"));
        dir.write("sub/target", "old");
        fs::permissions(dir.file("sub/target"), fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink("sub/target", dir.file("link"));      // relative to its folder
        fs::create_symlink(dir.file("link"), dir.file("chain")); // a link to a link
        fs::create_symlink("sub/new", dir.file("dangling"));     // names a file not yet made
        ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
        fs::create_directory(dir.file("folder"));
        fs::create_symlink("loop", dir.file("loop"));

        // Through the links to their target, which keeps its permission bits.
        EXPECT_TRUE(write(dir.file("chain")));
        EXPECT_EQ(dir.read("sub/target"), "new");
        EXPECT_TRUE(fs::is_symlink(dir.file("link")));
        EXPECT_TRUE(fs::is_symlink(dir.file("chain")));
        EXPECT_EQ(fs::status(dir.file("sub/target")).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(write(dir.file("dangling")));
        EXPECT_EQ(dir.read("sub/new"), "new");
        EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));

        // What is no regular file is refused and stays as it was.
        struct Refusal {
            const char* file;
            std::error_code why;
        };
        const Refusal refusals[] = {
            {"fifo", WriteRefusal::NotRegularFile},
            {"folder", std::make_error_code(std::errc::is_a_directory)},
            {"loop", std::make_error_code(std::errc::too_many_symbolic_link_levels)},
        };
        for (const Refusal& r : refusals) {
            std::error_code error;
            EXPECT_EQ(writeDestination(dir.file(r.file), error), fs::path()) << r.file;
            EXPECT_EQ(error, r.why) << r.file << ": " << error.message();
            EXPECT_EQ(writeProblem(dir.file(r.file)), r.why) << r.file;
            EXPECT_FALSE(write(dir.file(r.file))) << r.file;
        }
        EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
        EXPECT_TRUE(fs::is_directory(dir.file("folder")));
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"chain", "dangling", "fifo",
                                                                 "folder", "link", "loop", "sub"}));
        EXPECT_EQ(namesIn(dir.file("sub")), (std::vector<std::string>{"new", "target"}));
    }

    // A socket and a device: refused without a try. The reason reaches a caller.
    TempDir dir;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::error_code error;
    EXPECT_FALSE(writeThroughTemporary(
        dir.file("socket"), [](const fs::path&) { return true; }, &error));
    EXPECT_EQ(error, WriteRefusal::NotRegularFile);
    AtomicFileWriter writer(dir.file("socket"));
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.error().message(), "not a regular file");
    ::close(fd);
    EXPECT_TRUE(fs::is_socket(dir.file("socket")));
    // A device is only asked about: a writer that renamed over it would replace it for good.
    EXPECT_EQ(writeProblem("/dev/null"), WriteRefusal::NotRegularFile);
    EXPECT_EQ(writeProblem(dir.file("missing/new")),
              std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_FALSE(writeProblem(dir.file("new")));
}

// The desktop program ends at once (std::_Exit) when a search thread outlives the exit: the
// temporary files of writes still under way go first, and no write makes a new one.
TEST(TextFile, AProgramEndingAtOnceLeavesNoTemporaryFile)
{
    // Forked: the child's flag, which refuses new temporary files, stays in the child.
    TempDir dir;
    dir.write("kept", "earlier");
    EXPECT_EXIT(
        {
            AtomicFileWriter open(dir.file("kept"));
            AtomicFileWriter other(dir.file("new"));
            const bool begun = open.write("half") && namesIn(dir.path()).size() == 3;
            removeUnfinishedTemporaryFiles();
            const bool later = writeFileAtomically(dir.file("later"), "whole");
            std::fflush(nullptr);
            std::_Exit(begun && !open.commit() && !later ? 3 : 1);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(dir.read("kept"), "earlier");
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
