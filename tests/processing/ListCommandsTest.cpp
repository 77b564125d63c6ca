#include <algorithm>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "base/InputLimits.h"
#include "support/ChildProcess.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::ChildProcess;
using test::runCommand;
using test::TempDir;

const std::string kSysIni = "[系统设置]\r\n手机号前两位=13;18\r\n";

std::vector<std::string> sortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(ListCommandsTest, ReadLinesFromStandardInputOrFile)
{
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string output;
    };
    const std::string file = dir.write("in.txt", "b\r\na\r\nb\r\n13\r\n").string();
    const Case cases[] = {
        {{"dedupe"}, "A\nB\r\nA\nC\nB", "A\nB\nC\n"},
        {{"dedupe", file}, "", "b\na\n13\n"},
        {{"dedupe", "-"}, "x\r\nx\r\n", "x\n"},
        {{"sort"}, "2\n130\n13\n\n", "\n13\n130\n2\n"},
        {{"sort", file}, "", "13\na\nb\nb\n"},
        {{"dedupe"}, "", ""},
        // Input that is not UTF-8 is decoded at the edge.
        {{"sort"}, fromUtf8("乙\r\n甲\r\n", TextEncoding::Utf16Le), "乙\n甲\n"},
        {{"dedupe"}, "13800000001\n" + utf8ToGb18030("号码\n号码\n"), "13800000001\n号码\n"},
        // A stray byte costs its own line only.
        {{"dedupe"}, "号码\ncaf\xE9\n号码\n", "号码\ncaf\uFFFD\n"},
    };
    for (const auto& c : cases) {
        auto result = runCommand(c.args, c.input, dir.path());
        EXPECT_EQ(result.code, 0) << c.args[0] << result.err;
        EXPECT_EQ(result.out, c.output) << c.args[0];
    }
}

TEST(ListCommandsTest, ShuffleKeepsEveryLine)
{
    std::string input;
    for (int i = 0; i < 500; ++i)
        input += std::to_string(13800000000LL + i % 300) + "\r\n";
    auto result = runCommand({"shuffle"}, input);
    ASSERT_EQ(result.code, 0);
    std::string lf = input;
    std::erase(lf, '\r');
    EXPECT_EQ(sortedLines(result.out), sortedLines(lf));
    EXPECT_NE(result.out, lf);
}

TEST(ListCommandsTest, CleanUsesTheSysIniOfTheCurrentDirectory)
{
    TempDir dir;
    dir.write("sys.ini", "[系统设置]\r\n手机号前两位=13;18\r\n");
    auto result =
        runCommand({"clean"}, "13800000001\n1380000000\n15800000001\n18800000001\n", dir.path());
    EXPECT_EQ(result.out, "13800000001\n18800000001\n");
    EXPECT_EQ(result.err, "");

    // Settings that let nothing pass warn as a missing file does.
    TempDir empty;
    result = runCommand({"clean"}, "13800000001\n", empty.path());
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("no sys.ini"), std::string::npos);
    for (const std::string& ini : {std::string(), std::string("\0\xff\xfe\x01PK\x03\x04", 8),
                                   std::string("[系统设置]\r\n移动前三位=134\r\n"),
                                   std::string("[系统设置]\r\n手机号前两位=1;138; ;\r\n")}) {
        empty.write("sys.ini", ini);
        result = runCommand({"clean"}, "13800000001\n", empty.path());
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("no item passes"), std::string::npos) << ini;
    }
}

TEST(ListCommandsTest, FilterRemovesOneCopyPerLineOfAgainst)
{
    TempDir dir;
    const std::string against =
        dir.write("against.txt", "13800000001\r\nTel:13800000001\r\n13800000003").string();
    auto result = runCommand({"filter", against},
                             "13800000001\n13800000002\n13800000001\n13800000001\n13800000003\n");
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "13800000002\n13800000001\n");

    const std::string items = dir.write("items.txt", "13800000001\n13800000009\n").string();
    result = runCommand({"filter", "-", items}, "13800000009\n");
    EXPECT_EQ(result.out, "13800000001\n");
}

TEST(ListCommandsTest, RefusesMissingFilesAndWrongArguments)
{
    TempDir dir;
    const std::string missing = dir.file("missing.txt").string();
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"dedupe", missing}, 1},
        {{"sort", "a", "b"}, 2},
        {{"filter"}, 2},
        {{"filter", missing}, 1},
        {{"shuffle", dir.path().string()}, 1},
    };
    for (const auto& c : cases) {
        auto result = runCommand(c.args, "1\n");
        EXPECT_EQ(result.code, c.code) << c.args[0];
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
    }
}

// Input read in pieces: lines and CR LF pairs cut by a piece boundary are joined again.
TEST(ListCommandsTest, LargeInputKeepsEveryLine)
{
    TempDir dir;
    std::string input;
    std::string expected;
    for (int i = 0; i < 700000; ++i) {
        std::string n = std::to_string(13000000000LL + (i * 7919LL) % 500000);
        input += n + (i % 3 ? "\r\n" : "\n");
        if (i < 500000)
            expected += n + "\n";
    }
    const std::string file = dir.write("big.txt", input).string();
    for (auto args :
         {std::vector<std::string>{"dedupe"}, std::vector<std::string>{"dedupe", file}}) {
        auto result = runCommand(args, input);
        EXPECT_EQ(result.code, 0);
        EXPECT_TRUE(result.out == expected)
            << "outputs differ, sizes " << result.out.size() << " and " << expected.size();
    }
}

// UTF-16 without a byte-order mark is told by its zero bytes, as extract tells it, whether the
// list comes from a file or a pipe, and so is AGAINST.
TEST(ListCommandsTest, DecodeUtf16WithoutByteOrderMark)
{
    TempDir dir;
    dir.write("sys.ini", kSysIni);
    const std::string items = "13900000002\r\n号码\r\n13800000001\r\n13900000002\r\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        // fromUtf8 writes a byte-order mark; these files have none.
        auto bare = [&](const std::string& text) { return fromUtf8(text, encoding).substr(2); };
        const std::string input = bare(items);
        const std::string file = dir.write("items.txt", input).string();
        const std::string against = dir.write("against.txt", bare("tel 13900000002\n")).string();
        const Case cases[] = {
            {{"sort"}, "13800000001\n13900000002\n13900000002\n号码\n"},
            {{"dedupe"}, "13900000002\n号码\n13800000001\n"},
            {{"clean"}, "13900000002\n13800000001\n13900000002\n"},
            {{"filter", against}, "号码\n13800000001\n13900000002\n"},
            {{"pick", "--contains", "139"}, "13900000002\n13900000002\n"},
        };
        for (const auto& c : cases) {
            for (bool fromFile : {false, true}) {
                auto args = c.args;
                if (fromFile)
                    args.push_back(file);
                auto result = runCommand(args, fromFile ? std::string() : input, dir.path());
                EXPECT_EQ(result.code, 0) << args[0] << result.err;
                EXPECT_EQ(result.out, c.out) << args[0] << (fromFile ? " FILE" : " stdin");
            }
        }
        auto shuffled = runCommand({"shuffle", file});
        EXPECT_EQ(sortedLines(shuffled.out), sortedLines(runCommand({"sort", file}).out));
    }
}

// One line longer than the bound ends every list command with a message and exit 1 instead of
// filling memory: a file without line breaks, text that decodes to such a line, a device that
// never ends. A line of exactly the bound is taken.
TEST(ListCommandsTest, RefuseALineLongerThanTheBound)
{
    TempDir dir;
    dir.write("sys.ini", kSysIni);
    constexpr std::size_t kMax = inputlimits::kMaxListLineBytes;
    const std::string longest(kMax, '7');
    const std::string tooLong = std::string(kMax - 10, 'x') + "号号号号"; // 12 bytes in UTF-8
    const std::string good = dir.write("good.txt", longest + "\n13800000001\n").string();
    const std::string longAscii =
        dir.write("ascii.txt", "13800000001\n" + longest + "7\n13800000002\n").string();
    const std::string longGbk =
        dir.write("gbk.txt", "13800000001\n" + utf8ToGb18030(tooLong) + "\n").string();
    const std::string longLast = dir.write("last.txt", "13800000001\n" + longest + "7").string();

    const std::vector<std::vector<std::string>> commands = {
        {"dedupe"},
        {"sort"},
        {"shuffle"},
        {"clean"},
        {"filter", good},
        {"pick", "--contains", "0"},
        {"export", "all", "--to", dir.file("out").string()},
    };
    for (const auto& command : commands) {
        for (const std::string& file : {longAscii, longGbk, longLast, std::string("/dev/zero")}) {
            auto args = command;
            args.push_back(file);
            auto result = runCommand(args, {}, dir.path());
            EXPECT_EQ(result.code, 1) << command[0] << ' ' << file;
            EXPECT_NE(result.err.find("longer than " + std::to_string(kMax)), std::string::npos)
                << command[0] << ' ' << file << ": " << result.err;
        }
        // The same through standard input, and a line of exactly the bound.
        auto args = command;
        EXPECT_EQ(runCommand(args, "1\n" + longest + "77\n", dir.path()).code, 1) << command[0];
        args.push_back(good);
        EXPECT_EQ(runCommand(args, {}, dir.path()).code, 0) << command[0];
    }
    // A filter line by line has printed the lines before the long one.
    EXPECT_EQ(runCommand({"clean", longAscii}, {}, dir.path()).out, "13800000001\n");
}

// Empty lines are no items: sort and shuffle only count them, dedupe keeps the first. 64 MB of
// them once took over half a gigabyte; now they fit in a fraction of that.
TEST(ListCommandsTest, EmptyLinesCostNoMemory)
{
    if (test::kAddressSpaceLimits) {
        TempDir dir;
        constexpr std::size_t kBlanks = 64 << 20;
        const std::string blanks = dir.write("blanks.txt", std::string(kBlanks, '\n')).string();
        for (const char* command : {"sort", "shuffle", "dedupe"}) {
            ChildProcess child(test::kQorvaneBinary, {command, blanks},
                               {.dir = dir.path(),
                                .out = dir.file("out.txt"),
                                .addressSpace = std::size_t(256) << 20});
            EXPECT_EQ(child.wait(), 0) << command;
            EXPECT_EQ(std::filesystem::file_size(dir.file("out.txt")),
                      std::string_view(command) == "dedupe" ? 1u : kBlanks)
                << command;
        }
    }
    // Where they stand: first in a sort, anywhere in a shuffle, once in a dedupe.
    EXPECT_EQ(runCommand({"sort"}, "2\n\n1\n\n").out, "\n\n1\n2\n");
    EXPECT_EQ(runCommand({"dedupe"}, "2\n\n1\n\n2\n").out, "2\n\n1\n");
    // Two empty lines, "1" and "2" have 4! / 2! = 12 orders, and shuffle makes each of them.
    std::set<std::string> orders;
    for (int i = 0; i < 2000 && orders.size() < 12; ++i)
        orders.insert(runCommand({"shuffle"}, "\n\n1\n2\n").out);
    EXPECT_EQ(orders.size(), 12u);
}

// clean tests each line alone: it prints a line as soon as it is read, while the pipe that
// feeds it is still open, and holds one block of the input at most.
TEST(ListCommandsTest, CleanPrintsLinesBeforeItsInputEnds)
{
    TempDir dir;
    dir.write("sys.ini", kSysIni);
    ChildProcess clean(test::kQorvaneBinary, {"clean"},
                       {.dir = dir.path(), .pipeInput = true, .pipeOutput = true});
    ASSERT_TRUE(clean.write("13800000001\nabc\n"));
    EXPECT_EQ(clean.readOutput(12), "13800000001\n");
    ASSERT_TRUE(clean.write("1880000"));
    ASSERT_TRUE(clean.write("0002\r\n"));
    EXPECT_EQ(clean.readOutput(24), "13800000001\n18800000002\n");
    clean.closeInput();
    EXPECT_EQ(clean.wait(), 0);
}

} // namespace
} // namespace qorvane
