#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "db/RegionTree.h"
#include "generation/GenerationMemory.h"
#include "generation/SegmentInput.h"
#include "support/ChildProcess.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using Province = RegionTree::Province;

TEST(SegmentInput, RefusesEmptyAndWrongLengthsAfterTrimming)
{
    struct Case {
        const char* typed;
        const char* segment; // nullptr: refused
        const char* refusal;
    };
    const Case cases[] = {
        {"", nullptr, "请输入号码段！"},
        {"139000", nullptr, "请输入7位数！"},
        {"13900000", nullptr, "请输入7位数！"},
        {"   ", nullptr, "请输入7位数！"}, // not empty, but nothing after trimming
        {"1390000", "1390000", ""},
        {" 1390000\t", "1390000", ""},
        {" 139000 ", nullptr, "请输入7位数！"},
        // Lengths count GBK bytes: a Chinese character counts 2, not its 3 UTF-8 bytes.
        {"13900中", "13900中", ""},
        {"1390中", nullptr, "请输入7位数！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const SegmentInputCheck check = checkTypedSegment(c.typed);
        EXPECT_EQ(check.accepted(), c.segment != nullptr);
        EXPECT_EQ(check.refusal, c.refusal);
        EXPECT_EQ(check.segment, c.segment ? c.segment : "");
    }
}

TEST(GenerationMemory, ReadsMemAvailableAndRefusesWhatDoesNotFit)
{
    EXPECT_EQ(parseMemAvailable("MemTotal:       32000000 kB\nMemFree:  100 kB\n"
                                "MemAvailable:   23429676 kB\nBuffers: 1 kB\n"),
              23429676ull * 1024);
    EXPECT_EQ(parseMemAvailable("MemTotal: 1 kB\n"), std::nullopt);
    EXPECT_EQ(parseMemAvailable("MemAvailable: kB\n"), std::nullopt);
    EXPECT_TRUE(availableMemory().has_value()); // Linux has /proc/meminfo

    // 8 bytes a number, whatever the list held before (it grows in place and its view keeps
    // nothing per row), and the chunks on their way: six of a million numbers.
    EXPECT_EQ(generationBytes(1000), 80'000'000u + 48'000'000u);
    EXPECT_EQ(generationBytes(1), 80'000u + 48'000'000u);

    const std::uint64_t gib = 1024ull * 1024 * 1024;
    EXPECT_EQ(generationMemoryRefusal(1000, gib), "");
    EXPECT_EQ(generationMemoryRefusal(1'000'000, std::nullopt), "");  // unknown: not refused
    const std::string refusal = generationMemoryRefusal(20'000, gib); // about 1.6 GB wanted
    EXPECT_EQ(refusal, "号码段太多，无法生成：20000个号码段共200000000个号码，约需1572MB内存，"
                       "本机现在只有1024MB可用。请少选一些号码段，或先导出并清空列表。");
    // Three quarters of what is available is the most a generation may take.
    EXPECT_EQ(generationMemoryRefusal(1, 64'106'668), "");
    EXPECT_NE(generationMemoryRefusal(1, 64'106'664), "");
}

TEST(RegionTree, ParsesProvincesWithTheirCitiesInFileOrder)
{
    const RegionTree tree = RegionTree::parse(
        "广东 广州 深圳\r\n北京\r\n\r\n 浙江  杭州 宁波 \n四川\t成都\r江苏 南京\r\n");
    const std::vector<Province> expected = {
        {"广东", {"广州", "深圳"}}, {"北京", {}},
        {"浙江", {"杭州", "宁波"}}, // empty names from doubled spaces are skipped
        {"四川\t成都", {}},         // only spaces separate names
        {"江苏", {"南京"}},
    };
    EXPECT_EQ(tree.provinces, expected);
    EXPECT_TRUE(RegionTree::parse("").provinces.empty());
}

TEST(RegionTree, LoadsAddDatInGbkOrUtf8AndIsEmptyWithoutIt)
{
    const std::vector<Province> expected = {{"广东", {"广州", "深圳"}}, {"湖北", {"武汉"}}};
    const std::string text = "广东 广州 深圳\r\n湖北 武汉\r\n";
    for (const std::string& bytes : {utf8ToGb18030(text), text}) {
        test::TempDir dir;
        dir.write("add.dat", bytes);
        EXPECT_EQ(RegionTree::load(ProgramDir(dir.path())).provinces, expected);
    }
    test::TempDir empty;
    EXPECT_TRUE(RegionTree::load(ProgramDir(empty.path())).provinces.empty());
}

std::string linesOf(const std::string& segment)
{
    std::string lines;
    for (int i = 0; i < 10000; ++i) {
        char suffix[5];
        std::snprintf(suffix, sizeof suffix, "%04d", i);
        lines += segment + suffix + "\n";
    }
    return lines;
}

TEST(GenerateCommand, PrintsEachSegmentsNumbersInTheOrderGiven)
{
    const auto result = test::runCommand({"generate", "1390000", "1300001", "1390000"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, linesOf("1390000") + linesOf("1300001") + linesOf("1390000"));
    EXPECT_EQ(result.err, "");

    // More segments than one write holds.
    std::vector<std::string> args = {"generate"};
    std::string expected;
    for (int i = 0; i < 17; ++i) {
        args.push_back(std::to_string(1800000 + i));
        expected += linesOf(args.back());
    }
    EXPECT_EQ(test::runCommand(args).out, expected);
}

TEST(GenerateCommand, ReadsSegmentsFromStandardInputWithoutArguments)
{
    const auto result = test::runCommand({"generate"}, " 1770000\r\n\r\n1330001 1390002\n");
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, linesOf("1770000") + linesOf("1330001") + linesOf("1390002"));
    EXPECT_EQ(test::runCommand({"generate"}, "").out, "");
}

TEST(GenerateCommand, RefusesAnythingButSevenDigits)
{
    // Arguments are all checked before anything is printed.
    for (const char* bad : {"139000", "13900000", "13a0000", "１３９００００"}) {
        SCOPED_TRACE(bad);
        const auto result = test::runCommand({"generate", "1390000", bad});
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(bad), std::string::npos) << result.err;
    }
    // Standard input is expanded as it comes: the segments before a bad word are printed.
    auto result = test::runCommand({"generate"}, "1390000\n139000x\n1390001\n");
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.out, linesOf("1390000"));
    EXPECT_NE(result.err.find("'139000x'"), std::string::npos) << result.err;
    // A word that never ends is refused once it is longer than a segment; the message quotes
    // its start.
    result = test::runCommand({"generate"}, "1390000 " + std::string(20'000'000, '1'));
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.out, linesOf("1390000"));
    EXPECT_LT(result.err.size(), 200u) << result.err;
}

// Segments on standard input are decoded like every input (here UTF-16 without a byte-order
// mark) and expanded as they arrive: a pipe still open has the numbers of what it sent.
TEST(GenerateCommand, ExpandsSegmentsFromAPipeAsTheyArrive)
{
    const std::string utf16 = fromUtf8("1390000\r\n1300001", TextEncoding::Utf16Le).substr(2);
    EXPECT_EQ(test::runCommand({"generate"}, utf16).out, linesOf("1390000") + linesOf("1300001"));

    test::ChildProcess generate(test::kQorvaneBinary, {"generate"},
                                {.pipeInput = true, .pipeOutput = true});
    ASSERT_TRUE(generate.write("1390000\n 13000"));
    EXPECT_EQ(generate.readOutput(120000), linesOf("1390000"));
    ASSERT_TRUE(generate.write("01\n"));
    EXPECT_EQ(generate.readOutput(240000), linesOf("1390000") + linesOf("1300001"));
    generate.closeInput();
    EXPECT_EQ(generate.wait(), 0);
}

} // namespace
} // namespace qorvane
