#pragma once

// What every fuzz target shares: the input as a file the path-taking readers can open, a
// temporary folder of this process's own, and a text sink that checks what the readers hand it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "base/Encoding.h"
#include "import/NumberExtractor.h"
#include "import/TextSink.h"
#include "numbers/NumberScanner.h"

namespace qorvane::fuzz {

/// Ends the run with a message libFuzzer records next to the input that caused it.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what)
{
    if (!ok)
        fail(what);
}

/// A folder of this process's own, set as TMPDIR so the readers' own temporary files land in
/// it, and removed at a normal exit. fuzz/run.sh removes what a crash leaves behind.
inline void useOwnTemporaryFolder()
{
    // Kept for the whole run: the exit handler outlives every static object.
    static const std::string* folder = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        auto* made = new std::string((base / "qorvane-fuzz-XXXXXX").string());
        if (!::mkdtemp(made->data()))
            fail("mkdtemp");
        ::setenv("TMPDIR", made->c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return made;
    }();
}

/// The input as a file that leaves nothing on disk: an anonymous memory file, reached by path
/// through /proc/self/fd. Rewritten for every input.
class MemoryFile {
public:
    MemoryFile()
    {
        m_fd = ::memfd_create("qorvane-fuzz-input", MFD_CLOEXEC);
        if (m_fd < 0)
            fail("memfd_create");
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }

    const std::filesystem::path& write(const std::uint8_t* data, std::size_t size)
    {
        if (::ftruncate(m_fd, 0) != 0)
            fail("ftruncate");
        std::size_t at = 0;
        while (at < size) {
            const ssize_t n = ::pwrite(m_fd, data + at, size - at, static_cast<off_t>(at));
            if (n <= 0)
                fail("pwrite");
            at += static_cast<std::size_t>(n);
        }
        return m_path;
    }

private:
    int m_fd = -1;
    std::filesystem::path m_path;
};

/// A sink that holds the readers to what TextSink promises: cells whole, non-empty UTF-8, running
/// text UTF-8 once joined; and runs the extraction routine over the running text as it comes in
/// pieces, which must find what the pattern finds in the joined text.
class CheckingSink : public TextSink {
public:
    // Joined text past this is only counted: the inputs are small, the readers' output can be
    // large (a .doc piece table may repeat one stretch many times).
    static constexpr std::size_t kMaxJoined = 16u << 20;

    // The shipped rule, written forms included: the widest the extraction goes.
    static constexpr RecognitionRule kRule{0x3F8, true};

    CheckingSink()
        : m_extractor(kRule, [this](std::string_view number) { m_numbers.emplace_back(number); })
    {
    }

    void text(std::string_view utf8) override
    {
        m_extractor.text(utf8);
        if (m_joined.size() + utf8.size() <= kMaxJoined)
            m_joined.append(utf8);
        else
            m_cutShort = true;
    }

    void cell(std::string_view utf8, std::uint32_t row) override
    {
        checkCell(utf8, row);
        // A cell ends the running text: the two must not join.
        checkRunningText();
        m_extractor.finish();
    }

    void sharedCell(std::string_view utf8, std::uint32_t row, std::size_t index) override
    {
        (void)index;
        cell(utf8, row);
    }

    /// Checks the running text handed on since the last cell.
    void checkRunningText()
    {
        m_extractor.finish();
        if (!m_cutShort) {
            check(isValidUtf8(m_joined), "running text is not UTF-8");
            std::vector<std::string> expected;
            NumberScanner(kRule).forEach(m_joined,
                                         [&](std::string_view n) { expected.emplace_back(n); });
            check(expected.size() == m_numbers.size(), "extraction count differs from pattern");
            for (std::size_t i = 0; i < expected.size(); ++i)
                check(expected[i] == m_numbers[i], "extraction differs from pattern");
        }
        m_joined.clear();
        m_numbers.clear();
        m_cutShort = false;
    }

    const std::string& joined() const { return m_joined; }
    bool cutShort() const { return m_cutShort; }

private:
    NumberExtractor m_extractor;
    std::vector<std::string> m_numbers;
    std::string m_joined;
    bool m_cutShort = false;

    static void checkCell(std::string_view utf8, std::uint32_t row)
    {
        check(!utf8.empty(), "empty cell handed on");
        check(row >= 1, "cell in row 0");
        check(isValidUtf8(utf8), "cell is not UTF-8");
    }
};

} // namespace qorvane::fuzz
