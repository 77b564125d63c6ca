#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::runCommand;
using test::TempDir;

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

} // namespace
} // namespace qorvane
