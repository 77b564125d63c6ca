/*
 * Runs runExport in each ExportMode against a temporary folder, then checks the names and contents
 * of the files written, what remains in the list, and the message reportExport shows. The
 * fixture's run helper points the base at "号码" in that folder, exports, and then calls
 * removeExported, so written numbers leave the list while the numbers of each file in failedFiles
 * stay. MapRegions answers region lookups from a fixed map and counts them. All, Batches and
 * Prefix files end each line with CR LF, while Repeat, Region and Type files use a bare CR.
 */
#include "processing/NumberExport.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "support/FakePrompts.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

/// Regions from a map, as 手机分类 would give them.
class MapRegions : public RegionLookup {
public:
    explicit MapRegions(std::map<std::string, std::string> regions)
        : m_regions(std::move(regions))
    {
    }
    // A segment missing from the map gets kOtherRegion and never nullopt, so every number lands in
    // some region file.
    std::optional<std::string> regionOf(std::string_view segment) override
    {
        // The count lets a test check that each distinct segment is looked up only once.
        ++lookups;
        auto it = m_regions.find(std::string(segment));
        return it == m_regions.end() ? std::string(kOtherRegion) : it->second;
    }
    int lookups = 0;

private:
    std::map<std::string, std::string> m_regions;
};

class NumberExportTest : public ::testing::Test {
protected:
    /// Runs one export of `list` to base "<dir>/号码" and removes what it wrote.
    ExportResult run(NumberList& list, ExportRequest request, RegionLookup* regions = nullptr)
    {
        // Whatever base the caller set is replaced, so every file is named "号码" plus a suffix that
        // depends on the mode.
        request.base = (dir.path() / "号码").string();
        ExportResult result = runExport(list, request, rules, regions, &progress);
        // The list only shrinks here, based on what the result records as written; runExport alone
        // leaves it whole.
        removeExported(list, result);
        return result;
    }
    /// Every file in the folder (name without the base "号码") with its content.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file())
                all[name.substr(std::string("号码").size())] = dir.read(name);
        }
        return all;
    }
    /// Puts a folder where the file `suffix` would go, so that writing it fails.
    void block(const std::string& suffix) { fs::create_directory(dir.file("号码" + suffix)); }

    test::TempDir dir;
    NumberRules rules;
    test::FakeProgress progress;
    test::FakeMessageBox messages;
};

TEST_F(NumberExportTest, BaseNameCutsOnlyALowerCaseTxt)
{
    // Only a lower-case ".txt" is cut. ".TXT" stays, and ".txt" alone leaves an empty base.
    EXPECT_EQ(exportBaseName("/a/号码.txt"), "/a/号码");
    EXPECT_EQ(exportBaseName("/a/号码.TXT"), "/a/号码.TXT");
    EXPECT_EQ(exportBaseName("/a/号码"), "/a/号码");
    EXPECT_EQ(exportBaseName(".txt"), "");
}

TEST_F(NumberExportTest, AllWritesOneCrLfFileAndKeepsTheList)
{
    NumberList list{"13800000001", "13900000002", "13800000001"};
    ExportRequest request;
    request.mode = ExportMode::All;
    const ExportResult result = run(list, request);
    EXPECT_EQ(files(), (std::map<std::string, std::string>{
                           {"_3条.txt", "13800000001\r\n13900000002\r\n13800000001\r\n"}}));
    // All mode removes nothing, even after removeExported.
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(progress.positions.back(), 0);
    // The count passed here, 3, is the number the success message shows.
    reportExport(request, result, 3, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "成功导出3条手机号！");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
}

TEST_F(NumberExportTest, AllThatCannotBeWrittenReportsTheFileNotSuccess)
{
    NumberList list{"13800000001", "13900000002"};
    block("_2条.txt");
    ExportRequest request;
    request.mode = ExportMode::All;
    const ExportResult result = run(list, request);
    // failedFiles holds the full path of the file, not just its suffix.
    ASSERT_EQ(result.failedFiles, (Texts{(dir.path() / "号码_2条.txt").string()}));
    reportExport(request, result, 2, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.shown[0].title, "警告");
    // The warning names the failed path between 【 and 】.
    EXPECT_NE(messages.shown[0].text.find("【" + result.failedFiles[0] + "】"), std::string::npos);
    EXPECT_EQ(list.size(), 2u);
}

// Builds n consecutive 11-digit texts starting at 13800000000, so item k reads 138000000 followed
// by k padded to two digits (for k below 100).
NumberList numbered(std::size_t n)
{
    NumberList list;
    for (std::size_t i = 0; i < n; ++i)
        list.add(std::to_string(13800000000 + i));
    return list;
}

TEST_F(NumberExportTest, BatchesTable)
{
    struct Case {
        std::size_t count;
        bool autoBatch;
        std::vector<std::string> names;
        std::size_t left;
    };
    // With autoBatch, 12 numbers in batches of 5 give files of 5, 5 and 2, and 10 gives exactly
    // two files. Without it only the first batch is written and 7 numbers stay.
    const Case cases[] = {
        {12, true, {"_0001_5条.txt", "_0002_5条.txt", "_0003_2条.txt"}, 0},
        {10, true, {"_0001_5条.txt", "_0002_5条.txt"}, 0},
        {12, false, {"_0001_5条.txt"}, 7},
    };
    for (const auto& c : cases) {
        // run does not clear the folder, so each case starts by emptying it.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            fs::remove(entry.path());
        NumberList list = numbered(c.count);
        ExportRequest request;
        request.mode = ExportMode::Batches;
        request.batchSize = 5;
        request.autoBatch = c.autoBatch;
        run(list, request);
        std::vector<std::string> names;
        for (const auto& [name, content] : files())
            names.push_back(name);
        EXPECT_EQ(names, c.names) << c.count;
        ASSERT_EQ(list.size(), c.left);
        if (c.left > 0) {
            EXPECT_EQ(list.text(0), "13800000005"); // the rest stay, in order
        }
    }
    // Only the last case's file is left. It holds the first five numbers, in list order.
    EXPECT_EQ(files()["_0001_5条.txt"],
              "13800000000\r\n13800000001\r\n13800000002\r\n13800000003\r\n13800000004\r\n");
}

TEST_F(NumberExportTest, EveryBatchHasAFileOfItsOwnBeyond9999)
{
    NumberList list = numbered(10001);
    ExportRequest request;
    request.mode = ExportMode::Batches;
    request.batchSize = 1;
    const ExportResult result = run(list, request);
    EXPECT_EQ(result.filesWritten, 10001u);
    EXPECT_TRUE(list.empty());
    // Batch numbers are padded to four digits and grow to five past 9999 rather than wrapping, so
    // batch 9999 holds item 9998, 13800009998.
    EXPECT_EQ(dir.read("号码_9999_1条.txt"), "13800009998\r\n");
    EXPECT_EQ(dir.read("号码_10000_1条.txt"), "13800009999\r\n");
    EXPECT_EQ(dir.read("号码_10001_1条.txt"), "13800010000\r\n");
    EXPECT_EQ(batchFileName("b", 1, 5), "b_0001_5条.txt");
    EXPECT_EQ(batchFileName("b", 1000, 5), "b_1000_5条.txt");
}

TEST_F(NumberExportTest, APrefixFilePerLeadingDigitsInFirstSeenOrder)
{
    // "13" is shorter than prefixLength, so its whole text becomes the prefix of a file of its
    // own.
    NumberList list{"13912345678", "13800000001", "13900000000", "13", "13800000002"};
    ExportRequest request;
    request.mode = ExportMode::Prefix;
    request.prefixLength = 3;
    run(list, request);
    EXPECT_EQ(files(),
              (std::map<std::string, std::string>{{"_139段.txt", "13912345678\r\n13900000000\r\n"},
                                                  {"_138段.txt", "13800000001\r\n13800000002\r\n"},
                                                  {"_13段.txt", "13\r\n"}}));
    EXPECT_TRUE(list.empty());
}

TEST_F(NumberExportTest, RepeatPassesTakeOneCopyEach)
{
    // Each pass takes one copy of every distinct number. 13800000001 appears three times, so it is
    // in three files, and the second and third hold only it.
    NumberList list{"13800000001", "13900000002", "13800000001", "13800000001"};
    ExportRequest request;
    request.mode = ExportMode::Repeat;
    run(list, request);
    EXPECT_EQ(files(), (std::map<std::string, std::string>{
                           {"_重复001_2条.txt", "13800000001\r13900000002\r"},
                           {"_重复002_1条.txt", "13800000001\r"},
                           {"_重复003_1条.txt", "13800000001\r"}}));
    EXPECT_TRUE(list.empty());
    // Pass numbers are padded to three digits and grow to four at 1000.
    EXPECT_EQ(repeatFileName("b", 1000, 1), "b_重复1000_1条.txt");
}

TEST_F(NumberExportTest, OneRegionFilePerRegionInListOrder)
{
    // Two segments of one region, their numbers mixed: one file, the numbers in list order.
    MapRegions regions({{"1380013", "广东省深圳市"}, {"1390000", "广东省深圳市"}});
    NumberList list{"13800130001", "13900000001", "15000000001", "13800130002", "13900000002"};
    ExportRequest request;
    request.mode = ExportMode::Region;
    run(list, request, &regions);
    EXPECT_EQ(files(),
              (std::map<std::string, std::string>{
                  {"_广东省深圳市_4条.txt", "13800130001\r13900000001\r13800130002\r13900000002\r"},
                  {"_其他_1条.txt", "15000000001\r"}}));
    EXPECT_TRUE(list.empty());
    // Five numbers have three distinct segments, 1380013, 1390000 and 1500000, and each is looked
    // up once.
    EXPECT_EQ(regions.lookups, 3); // once per segment
}

// Names taken from the data never lead out of the chosen folder: a prefix or a region with a
// separator or a NUL gets '_' for it, and texts that then read alike share their file.
TEST_F(NumberExportTest, NamesFromTheDataStayInTheChosenFolder)
{
    // If a leading separator were kept, files could end up inside this folder. It stays empty, as
    // checked further down.
    fs::create_directory(dir.file("号码_")); // a folder the base name would otherwise lead into
    // The string_view with an explicit length 3 keeps the embedded NUL that a plain literal would
    // end at.
    NumberList list{"/../../PWNED", "12/x",       "12_y", std::string_view("1\0w", 3),
                    "1\\w",         "13800000001"};
    ExportRequest request;
    request.mode = ExportMode::Prefix;
    request.prefixLength = 3;
    ExportResult result = run(list, request);
    EXPECT_TRUE(result.failedFiles.empty());
    // With prefixLength 3, "/.." becomes "_..". "12/" and "12_" both read "12_", and "1\0w" and
    // "1\\w" both read "1_w", so each pair shares a file.
    EXPECT_EQ(files(), (std::map<std::string, std::string>{
                           {"__..段.txt", "/../../PWNED\r\n"},
                           {"_12_段.txt", "12/x\r\n12_y\r\n"},
                           {"_1_w段.txt", std::string("1\0w\r\n1\\w\r\n", 10)},
                           {"_138段.txt", "13800000001\r\n"}}));
    EXPECT_TRUE(list.empty());
    request.prefixLength = 9;
    list = NumberList{"/../../PWNED"};
    run(list, request);
    // A prefix of 9 takes "/../../PW", and each '/' becomes '_', giving "_.._.._PW".
    EXPECT_EQ(dir.read("号码__.._.._PW段.txt"), "/../../PWNED\r\n");
    EXPECT_TRUE(fs::is_empty(dir.file("号码_")));
    // No file appeared in the folder above the chosen one.
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "PW段.txt"));

    MapRegions regions({{"1380000", "../广东/深圳"}, {"1390000", ".._广东_深圳"}});
    list = NumberList{"13800000001", "13900000001"};
    request.mode = ExportMode::Region;
    run(list, request, &regions);
    // "../广东/深圳" turns into the other region's text, so both numbers share one file.
    EXPECT_EQ(dir.read("号码_.._广东_深圳_2条.txt"), "13800000001\r13900000001\r");
    // Each '/', '\\' and NUL is replaced by '_' one for one.
    EXPECT_EQ(fileNamePart(std::string_view("a/b\\c\0d", 7)), "a_b_c_d");
}

TEST_F(NumberExportTest, CarrierTakesItsNumbersGroupedByPrefix)
{
    // These prefix lists are the only ones the Type criterion consults here.
    rules.prefixes(Carrier::Mobile) = {"134"};
    rules.prefixes(Carrier::Unicom) = {"130", "186"};
    rules.prefixes(Carrier::Telecom) = {"133"};
    NumberList list{"18600000001", "13400000001", "13000000001",
                    "13300000001", "18600000002", "12345"};
    ExportRequest request;
    request.mode = ExportMode::Type;
    request.type = TypeCriterion::ofCarrier(Carrier::Unicom);
    run(list, request);
    // The 联通 file groups numbers by prefix in the order the prefixes are listed, 186 before 130,
    // and keeps list order within a group.
    EXPECT_EQ(files(), (std::map<std::string, std::string>{
                           {"_联通_3条.txt", "18600000001\r18600000002\r13000000001\r"}}));
    // Numbers of other carriers and the malformed "12345" stay, in their order.
    EXPECT_EQ(list.texts(), (Texts{"13400000001", "13300000001", "12345"}));
}

TEST_F(NumberExportTest, RangeAndNothingToExport)
{
    NumberList list{"13800130001", "13800140000", "13800000000"};
    ExportRequest request;
    request.mode = ExportMode::Type;
    // The range boxes take six digits, and the file name shows them with the leading 1 added. Both
    // ends are inclusive: segments 1380013 and 1380000 are written, and 1380014 stays.
    request.type = TypeCriterion::ofRangeBoxes("380000", "380013");
    run(list, request);
    EXPECT_EQ(files(), (std::map<std::string, std::string>{
                           {"_指定_1380000-1380013_2条.txt", "13800130001\r13800000000\r"}}));
    EXPECT_EQ(list.texts(), (Texts{"13800140000"}));

    // An empty prefix list: nothing is written and the list stays.
    request.type = TypeCriterion::ofCarrier(Carrier::Telecom);
    const ExportResult result = run(list, request);
    // chosen is 0, so no file is added; the one file counted is the range file written earlier.
    EXPECT_EQ(result.chosen, 0u);
    EXPECT_EQ(files().size(), 1u);
    reportExport(request, result, 1, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The no-match case gets an Information icon, not a Warning.
    EXPECT_EQ(messages.shown[0].text, "没有符合要求的数据！");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(NumberExportTest, AFileThatFailsKeepsItsNumbersAndIsNamed)
{
    NumberList list{"13900000001", "13800000001", "15000000001", "13800000002"};
    // Prefix length is left at its default, which produces three-digit names such as "_138段.txt".
    list.setSortedMode(true);
    block("_138段.txt");
    ExportRequest request;
    request.mode = ExportMode::Prefix;
    const ExportResult result = run(list, request);
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"_139段.txt", "13900000001\r\n"},
                                                           {"_150段.txt", "15000000001\r\n"}}));
    // The failed file's numbers stay in list order, and the list keeps its sorted mode.
    EXPECT_EQ(list.texts(), (Texts{"13800000001", "13800000002"}));
    EXPECT_TRUE(list.isSortedMode());
    const std::string failed = (dir.path() / "号码_138段.txt").string();
    EXPECT_EQ(result.failedFiles, (Texts{failed}));
    reportExport(request, result, 4, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The text names the full path and says that those numbers remain in the list.
    EXPECT_EQ(messages.shown[0].text,
              "写入文件失败！请检查文件【" + failed + "】\n这些文件的号码仍留在列表中。");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST_F(NumberExportTest, AFailedBatchStaysAndTheOthersGo)
{
    NumberList list = numbered(5);
    // With 5 numbers and a size of 2, batches hold 2, 2 and 1. Blocking batch 2 leaves batches 1
    // and 3 written, so only items 2 and 3 stay.
    block("_0002_2条.txt");
    ExportRequest request;
    request.mode = ExportMode::Batches;
    request.batchSize = 2;
    const ExportResult result = run(list, request);
    EXPECT_EQ(result.filesWritten, 2u);
    EXPECT_EQ(list.texts(), (Texts{"13800000002", "13800000003"}));
}

} // namespace
} // namespace qorvane
