#include "import/TextReader.h"

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "import/NumberExtractor.h"
#include "import/ReaderThreads.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

const RecognitionRule kShipped{0x3F8, true}; // 13 to 19, written forms too

/// Keeps the text and the numbers a reader hands on; `afterPiece` runs after each piece.
class Collector : public TextSink {
public:
    explicit Collector(const RecognitionRule& rule = RecognitionRule::classic())
        : m_extractor(rule, [this](std::string_view n) { numbers.emplace_back(n); })
    {
    }

    std::string received;
    std::uint64_t bytes = 0;
    bool keep = true;
    std::vector<std::string> numbers;
    std::function<void()> afterPiece;
    std::function<bool()> stop;

    void text(std::string_view utf8) override
    {
        bytes += utf8.size();
        if (keep)
            received.append(utf8);
        m_extractor.text(utf8);
        if (afterPiece)
            afterPiece();
    }
    void cell(std::string_view, std::uint32_t) override {}
    bool stopRequested() const override { return stop && stop(); }
    LineWork* lineWork() override { return lineByLine ? m_extractor.lineWork() : nullptr; }

    bool lineByLine = false; // as the extraction routine: large UTF-8 files on several threads
    void finish() { m_extractor.finish(); }

private:
    NumberExtractor m_extractor;
};

std::string lines(std::string_view line, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += line;
    return text;
}

TEST(TextReader, FileCutShortWhileItIsReadJustEndsEarly)
{
    // The file loses all but its first megabyte as soon as the first piece has been handed
    // on: the rest is never there to be read, and reading ends without a fault.
    test::TempDir dir;
    const auto path = dir.write("shrinking.txt", lines("13800138000\n", 12u << 20));
    Collector sink;
    sink.keep = false;
    sink.afterPiece = [&] { std::filesystem::resize_file(path, 1u << 20); };
    EXPECT_EQ(readTextFile(path, sink), ImportError::None);
    EXPECT_GT(sink.bytes, 0u);
    EXPECT_LT(sink.bytes, 12u << 20);
}

TEST(TextReader, FifoIsHandedOnAsItArrives)
{
    test::TempDir dir;
    const auto fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable arrived;
    bool seen = false;
    bool seenWhileOpen = false;

    // The writer keeps the pipe open until the reader has found a number in what it sent, and
    // gives up waiting after a minute so that a reader that waits for the end cannot hang.
    std::thread writer([&] {
        int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        auto send = [fd](std::string_view bytes) {
            while (!bytes.empty()) {
                ssize_t n = ::write(fd, bytes.data(), bytes.size());
                if (n <= 0)
                    return;
                bytes.remove_prefix(static_cast<std::size_t>(n));
            }
        };
        send(lines("13800138000\n", 2u << 20));
        {
            std::unique_lock lock(mutex);
            seenWhileOpen = arrived.wait_for(lock, std::chrono::minutes(1), [&] { return seen; });
        }
        send("15912345678\n");
        ::close(fd);
    });
    Collector sink;
    sink.keep = false;
    sink.afterPiece = [&] {
        std::lock_guard lock(mutex);
        if (!sink.numbers.empty() && !seen) {
            seen = true;
            arrived.notify_all();
        }
    };
    const ImportError error = readTextFile(fifo, sink);
    writer.join();
    EXPECT_EQ(error, ImportError::None);
    EXPECT_TRUE(seenWhileOpen);
    ASSERT_FALSE(sink.numbers.empty());
    EXPECT_EQ(sink.numbers.back(), "15912345678");
    EXPECT_EQ(sink.numbers.size(), (2u << 20) / 12 + 2);
}

TEST(TextReader, EndlessDeviceIsReadPieceByPieceUntilStopped)
{
    Collector sink;
    sink.keep = false;
    sink.stop = [&] { return sink.bytes >= (64u << 20); };
    EXPECT_EQ(readTextFile("/dev/zero", sink), ImportError::Stopped);
    EXPECT_GE(sink.bytes, 64u << 20);
}

TEST(TextReader, UtfEightStartThatTurnsOutGb18030IsReadAsGb18030FromThereInOnePass)
{
    // The first two megabytes are ASCII, so they look like UTF-8; the Chinese after them is
    // GBK. The file is read once: from the first line that is not UTF-8 on, as GB18030.
    const std::string utf8 =
        std::string(2u << 20, 'a') + "\n" + lines("客户 13800138000\n", 1u << 20);
    test::TempDir dir;
    const auto path = dir.write("mixed.txt", fromUtf8(utf8, TextEncoding::Gb18030));
    Collector sink;
    EXPECT_EQ(readTextFile(path, sink), ImportError::None);
    EXPECT_TRUE(sink.received == utf8);
    EXPECT_EQ(sink.bytes, utf8.size()); // nothing handed on twice

    // Two files joined: UTF-8 Chinese, then GBK. Each part keeps its own characters, and a GBK
    // line that happens to open like UTF-8 is read whole as GB18030.
    const std::string head = lines("联系 15912345678\n", 2u << 20);
    const std::string tail = lines("客户 13800138000\n", 1u << 20);
    // "一" is D2 BB in GBK, which is also a UTF-8 character.
    const auto joined =
        dir.write("joined.txt", head + fromUtf8("一客户\n" + tail, TextEncoding::Gb18030));
    Collector both;
    EXPECT_EQ(readTextFile(joined, both), ImportError::None);
    EXPECT_TRUE(isValidUtf8(both.received));
    EXPECT_TRUE(both.received.starts_with(head));
    EXPECT_TRUE(both.received.ends_with("\n一客户\n" + tail));

    // Standard input may arrive part read: reading starts where its descriptor stands.
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 16, SEEK_SET), 16);
    InputFile input;
    ASSERT_EQ(input.borrow(fd), ImportError::None);
    Collector rest;
    EXPECT_EQ(readTextFrom(input, rest), ImportError::None);
    ::close(fd);
    EXPECT_TRUE(rest.received == utf8.substr(16));
}

TEST(TextReader, Utf8BomBeforeTextThatIsNotUtf8IsNotTakenAtItsWord)
{
    // A UTF-8 BOM, then GBK: read as GB18030 like any other text that is not UTF-8, so the sink
    // gets UTF-8 (the BOM's bytes and the character after them turn into other characters).
    const auto path = std::filesystem::path(QORVANE_TEST_DATA) / "import" / "bom-then-gbk.txt";
    Collector sink;
    EXPECT_EQ(readTextFile(path, sink), ImportError::None);
    EXPECT_TRUE(isValidUtf8(sink.received));
    EXPECT_NE(sink.received.find("手机：13800138000\n"), std::string::npos);
    EXPECT_EQ(sink.numbers, std::vector<std::string>{"13800138000"});

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(detectEncoding(bytes), TextEncoding::Gb18030);
    EXPECT_EQ(textEncodingOf(bytes), TextEncoding::Gb18030);
    EXPECT_EQ(decodeText(bytes), sink.received);

    // Past the megabyte that decides: a BOM and UTF-8 up to there, GBK after it.
    const std::string tail = lines("客户 13800138000\n", 1u << 20);
    test::TempDir dir;
    const auto mixed = dir.write("bom-mixed.txt", "\xEF\xBB\xBF" + std::string(2u << 20, 'a') +
                                                      "\n" + fromUtf8(tail, TextEncoding::Gb18030));
    Collector late;
    EXPECT_EQ(readTextFile(mixed, late), ImportError::None);
    EXPECT_TRUE(isValidUtf8(late.received));
    EXPECT_TRUE(late.received.ends_with("\n" + tail));
    EXPECT_EQ(late.numbers.size(), tail.size() / std::string_view("客户 13800138000\n").size());
}

// One stray byte costs its own line: the lines after it that are UTF-8 are read as UTF-8, on
// one thread or several, wherever the byte stands.
TEST(TextReader, StrayByteCostsOnlyItsOwnLine)
{
    const std::string wide = "手机１３８１２３４５６７８，电话139　1234　5678\n";
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += wide;
    const std::string ascii = lines("abcdefghijklmnopqrstuvwxyz 0123456789\n", 1100000);
    const std::string half = lines(wide, 7u << 20);
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t numbers;
    };
    const Case cases[] = {
        {"after a megabyte of ASCII", ascii + "caf\xE9\n" + ten, 20},
        {"on the first line", "caf\xE9\n" + ten + ascii, 20},
        {"inside the first megabyte", ten + "caf\xE9\n" + ten + ascii + ten, 60},
        {"in the middle of a large file", half + "caf\xE9\n" + half,
         2 * half.size() / wide.size() * 2},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.write("stray.txt", c.bytes);
        for (bool lineByLine : {false, true}) {
            Collector sink(kShipped);
            sink.lineByLine = lineByLine;
            sink.keep = !lineByLine;
            EXPECT_EQ(readTextFile(path, sink), ImportError::None);
            sink.finish();
            EXPECT_EQ(sink.numbers.size(), c.numbers);
            if (!lineByLine) {
                EXPECT_TRUE(sink.received == decodeText(c.bytes));
                EXPECT_NE(sink.received.find("caf\uFFFD\n"), std::string::npos);
            }
        }
    }
}

// A text in GB18030 may run on for megabytes without a line feed (or end its lines with CR
// only): a number whose characters straddle any place where the reading cuts it is still found.
TEST(TextReader, Gb18030WithoutLineFeedsKeepsNumbersAcrossCuts)
{
    const std::string number = utf8ToGb18030("１３８１２３４５６７８");
    const std::string filler = utf8ToGb18030("客户联系，");
    for (const char* end : {"；", "\r"}) {
        const std::string gbkEnd = utf8ToGb18030(end);
        std::string text;
        while (text.size() < (4u << 20) - 64)
            text += filler + gbkEnd;
        // The number starts at every place in the last 24 bytes before four megabytes.
        for (std::size_t shift = 0; shift < 24; ++shift) {
            std::string bytes = text;
            bytes.append((4u << 20) - 24 + shift - bytes.size(), ' ');
            bytes += number + gbkEnd + text;
            Collector sink(kShipped);
            sink.keep = false;
            EXPECT_EQ(readTextBytes(bytes, sink), ImportError::None);
            sink.finish();
            EXPECT_EQ(sink.numbers, std::vector<std::string>{"13812345678"}) << shift;
        }
    }
}

TEST(TextReader, ChineseUtf16WithoutBomIsReadAsUtf16)
{
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "我们的客户遍布全国各地，欢迎来电咨询。" +
                (i % 100 == 0 ? "联系电话：1380013" + std::to_string(8000 + i % 2000) : "") +
                "\r\n";
    for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        const std::string bytes = fromUtf8(text, encoding).substr(2);
        Collector sink;
        EXPECT_EQ(readTextBytes(bytes, sink), ImportError::None);
        EXPECT_TRUE(sink.received == text);
        EXPECT_GT(sink.numbers.size(), 500u);
    }
}

// A reader whose threads cannot be started reads the text in one pass: the same numbers, and
// the program goes on.
TEST(TextReader, ThreadsThatCannotStartLeaveOnePass)
{
    test::TempDir dir;
    const std::string wide = "手机１３８１２３４５６７８，电话139　1234　5678\n";
    const std::string utf8Text = lines(wide, 12u << 20);
    const std::string gbkText = lines(wide, 3u << 20);
    const auto utf8 = dir.write("utf8.txt", utf8Text);
    const auto gbk = dir.write("gbk.txt", utf8ToGb18030(gbkText));
    auto numbersOf = [](const std::filesystem::path& path, bool lineByLine) {
        Collector sink(kShipped);
        sink.keep = false;
        sink.lineByLine = lineByLine;
        EXPECT_EQ(readTextFile(path, sink), ImportError::None);
        sink.finish();
        return sink.numbers.size();
    };
    const std::size_t utf8Numbers = utf8Text.size() / wide.size() * 2;
    const std::size_t gbkNumbers = gbkText.size() / wide.size() * 2;
    for (int starting : {0, 1, 2}) {
        SCOPED_TRACE(starting);
        failReaderThreadsAfter(starting);
        EXPECT_EQ(numbersOf(utf8, true), utf8Numbers);
        EXPECT_EQ(numbersOf(gbk, false), gbkNumbers);
        failReaderThreadsAfter(-1);
    }
}

} // namespace
} // namespace qorvane
