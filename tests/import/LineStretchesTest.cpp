#include "import/LineStretches.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "import/NumberExtractor.h"
#include "import/TextReader.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

const RecognitionRule kShipped{0x3F8, true}; // 13 to 19, written forms too

/// The numbers of a text, and how its reading ended.
struct Found {
    std::vector<std::string> numbers;
    ImportError error = ImportError::None;
};

/// An extractor that may be told to stop, or to do something after each stretch it takes.
class Extractor : public NumberExtractor {
public:
    explicit Extractor(Found& found)
        : NumberExtractor(kShipped, [&found](std::string_view n) { found.numbers.emplace_back(n); })
    {
    }

    std::function<bool()> stop;
    std::function<void()> afterStretch;
    int stretches = 0;

    bool stopRequested() const override { return stop && stop(); }
    void take(std::string_view lines, const LineFindings& found) override
    {
        NumberExtractor::take(lines, found);
        ++stretches;
        if (afterStretch)
            afterStretch();
    }
};

/// Read from the file as an import reads it (several threads for a large UTF-8 file).
Found fromFile(const std::filesystem::path& path, int* stretches = nullptr)
{
    Found found;
    Extractor extractor(found);
    found.error = readTextFile(path, extractor);
    extractor.finish();
    if (stretches)
        *stretches = extractor.stretches;
    return found;
}

/// Read from memory, one piece after another: what the threads must give too.
Found inOrder(const std::string& bytes)
{
    Found found;
    Extractor extractor(found);
    found.error = readTextBytes(bytes, extractor);
    extractor.finish();
    return found;
}

/// Lines of text, numbers and digit runs of every length and form, from a fixed seed, until the
/// text holds `bytes`.
std::string mixedLines(std::size_t bytes, std::uint32_t seed = 1)
{
    static const char* const kPieces[] = {"联系电话：",
                                          "13812345678",
                                          "199-1234-5678",
                                          "138 1234 5678",
                                          "１５９１２３４５６７８",
                                          "2138-1234-5678",
                                          "0571-8888-1234",
                                          "1381234567",
                                          "<td>",
                                          "，",
                                          "abc",
                                          "177.1234.5678",
                                          "13800138000138001380001",
                                          "手机",
                                          " ",
                                          "1",
                                          "－",
                                          "１"};
    std::string text;
    std::uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    while (text.size() < bytes) {
        const std::uint32_t pieces = next() % 40;
        for (std::uint32_t k = 0; k < pieces; ++k)
            text += kPieces[next() % std::size(kPieces)];
        text += next() % 4 == 0 ? "\r\n" : "\n";
    }
    return text;
}

TEST(LineStretches, LargeFilesGiveWhatReadingInOrderGives)
{
    const std::string body = mixedLines(12u << 20);
    const std::string gbkLines = fromUtf8(mixedLines(1u << 20, 7), TextEncoding::Gb18030);
    const std::string longLine = std::string(3u << 20, 'x') + "13800138000";
    // The lines of the first `bytes` or a little more.
    auto head = [&](std::size_t bytes) { return body.substr(0, body.find('\n', bytes) + 1); };
    struct Case {
        const char* name;
        std::string text;
        bool threads; // whether stretches are taken at all
    };
    const Case cases[] = {
        {"lines", body, true},
        {"after a BOM", "\xEF\xBB\xBF" + body, true},
        {"without a final line feed, cut inside a character", body + "13800138000\xE5\xAE", true},
        // From the first line that is not UTF-8 on, GB18030, as the one-piece reading does.
        {"GBK from the middle", head(6u << 20) + gbkLines + body, true},
        // A line longer than a stretch may run on: the rest is read in order.
        {"one line of three megabytes in the middle", head(5u << 20) + longLine + "\n" + body,
         true},
        {"no line feed at all", std::string(10u << 20, 'y') + "15912345678", false},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.write("text.txt", c.text);
        int stretches = 0;
        const Found threads = fromFile(path, &stretches);
        const Found order = inOrder(c.text);
        EXPECT_EQ(threads.error, ImportError::None);
        EXPECT_EQ(order.error, ImportError::None);
        EXPECT_GT(order.numbers.size(), 0u);
        EXPECT_TRUE(threads.numbers == order.numbers)
            << threads.numbers.size() << " numbers against " << order.numbers.size();
        EXPECT_EQ(stretches > 0, c.threads);
    }
}

TEST(LineStretches, StopAndFileCutShortEndPromptly)
{
    test::TempDir dir;
    const auto path = dir.write("text.txt", mixedLines(16u << 20));
    {
        Found found;
        Extractor extractor(found);
        extractor.stop = [&] { return extractor.stretches >= 2; };
        EXPECT_EQ(readTextFile(path, extractor), ImportError::Stopped);
        EXPECT_EQ(extractor.stretches, 2);
    }
    {
        // The file loses all but two megabytes after the first stretch: reading just ends.
        Found found;
        Extractor extractor(found);
        extractor.afterStretch = [&] {
            if (extractor.stretches == 1)
                std::filesystem::resize_file(path, 2u << 20);
        };
        EXPECT_EQ(readTextFile(path, extractor), ImportError::None);
        extractor.finish();
        EXPECT_GT(found.numbers.size(), 0u);
        EXPECT_LT(extractor.stretches, 8);
    }
}

} // namespace
} // namespace qorvane
