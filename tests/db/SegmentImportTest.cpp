/*
 * Tests importing extra phone segments into data.mdb. RegionMatcher maps a file's province and
 * city names onto 省份 texts already in 手机分类, guided by add.dat's tree. parseSegmentFile reads
 * either the binary phone.dat layout or a GBK or UTF-8 text table. `data import` then adds or
 * replaces rows, leaves the task tables alone and reports the places it skipped. It refuses
 * damaged, oversized, unreadable, placeless or stopped input without changing a byte of data.mdb.
 * The SegmentImport fixture builds a program folder per test, and results are checked through
 * lookup, segments, the region export and the `data` coverage report.
 */
#include "db/SegmentImport.h"

#include <algorithm>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "base/Encoding.h"
#include "db/DbFixture.h"
#include "db/RegionMatcher.h"
#include "db/SegmentFile.h"
#include "db/Tables.h"
#include "support/RunCommand.h"
#include "support/SegmentFileWriter.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using test::phoneDat;
using test::runCommand;
using test::SegmentRow;
using test::segmentTable;
using test::TempDir;

/// A region tree and 省份 texts written the way the shipped data writes them.
const char* const kRegionTree = "北京 北京\r\n江苏 南京 淮安\r\n吉林 长春 吉林市\r\n辽宁 沈阳 "
                                "辽宁省鞍山市\r\n云南 大理\r\n重庆 重庆\r\n海南省 海口\r\n湖北 "
                                "武汉 襄樊\r\n安徽 马鞍山\r\n";

// The 省份 texts with their segment counts, as the matcher receives them. 重庆 appears both as 重庆市 and
// bare, and the cases expect 重庆市.
std::vector<std::pair<std::string, std::int64_t>> shippedRegions()
{
    return {{"北京市", 50},      {"江苏省南京市", 40},        {"江苏省淮安市", 10},
            {"吉林省长春市", 9}, {"吉林省吉林市", 8},         {"辽宁省沈阳市", 9},
            {"辽宁省鞍山市", 7}, {"云南省大理白族自治州", 5}, {"重庆市", 30},
            {"重庆", 1},         {"海南省海口市", 6},         {"湖北省武汉市", 20},
            {"湖北省襄樊市", 4}, {"安徽省马鞍山市", 3}};
}

TEST(RegionMatcher, NamesOfAFileBecomeTheTablesTexts)
{
    // The matcher gets the parsed tree and these texts, and returns the text to file a place
    // under, or nullopt.
    const RegionMatcher matcher(RegionTree::parse(kRegionTree), shippedRegions());
    struct Case {
        const char* province;
        const char* city;
        const char* region; // nullptr: no region
    };
    // Names may carry or drop their 省 or 市 suffix, and every answer is one of shippedRegions'
    // texts. A province name alone matches only where the province is itself the region, as 北京市 is
    // and 江苏 is not.
    const Case cases[] = {
        {"江苏", "淮安", "江苏省淮安市"},
        {"江苏省", "淮安市", "江苏省淮安市"},
        {"北京", "北京", "北京市"},
        {"北京市", "", "北京市"},
        {"重庆", "万州", "重庆市"}, // a district of a municipality: the municipality
        {"吉林", "吉林", "吉林省吉林市"},
        {"辽宁", "鞍山", "辽宁省鞍山市"}, // not 安徽省马鞍山市
        {"安徽", "马鞍山", "安徽省马鞍山市"},
        {"云南", "大理白族自治州", "云南省大理白族自治州"},
        {"云南", "大理州", "云南省大理白族自治州"},
        {"海南", "海口", "海南省海口市"},
        {"湖北", "襄阳", "湖北省襄樊市"}, // renamed since
        {"海南", "三亚", nullptr},        // a city the tree does not have
        {"江苏", "苏州", nullptr},
        {"火星", "基地", nullptr},
        {"江苏", "", nullptr},
        {"", "淮安", nullptr},
        {"江", "淮", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.province) + "|" + c.city);
        const auto region = matcher.match(c.province, c.city);
        if (c.region)
            EXPECT_EQ(region, std::optional<std::string>(c.region));
        else
            EXPECT_EQ(region, std::nullopt);
    }
}

// The writer's phone.dat bytes parse back as format PhoneDat, version "2302" and five entries in
// order. Five rows give four places because the two 淮安 rows share one. The expected carriers pair
// one by one with the rows' type codes.
TEST(SegmentFile, ReadsPhoneDatAndTablesByTheirContent)
{
    const std::vector<SegmentRow> rows = {
        {1660001, "北京", "北京", 2}, {1710000, "云南", "大理白族自治州", 6},
        {1920000, "重庆", "重庆", 0}, {1991234, "江苏", "淮安", 3},
        {1991235, "江苏", "淮安", 4},
    };
    const SegmentFileRead dat = parseSegmentFile(phoneDat(rows));
    ASSERT_TRUE(dat.file) << dat.error.reason;
    EXPECT_EQ(dat.file->format, SegmentFileFormat::PhoneDat);
    EXPECT_EQ(dat.file->version, "2302");
    EXPECT_EQ(dat.file->places.size(), 4u);
    ASSERT_EQ(dat.file->entries.size(), 5u);
    const std::optional<Carrier> carriers[] = {Carrier::Unicom, Carrier::Mobile, std::nullopt,
                                               Carrier::Telecom, Carrier::Telecom};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(dat.file->entries[i].segment, rows[i].segment);
        EXPECT_EQ(dat.file->entries[i].carrier, carriers[i]) << i;
        const SegmentPlace& place = dat.file->places[dat.file->entries[i].place];
        EXPECT_EQ(place, (SegmentPlace{rows[i].province, rows[i].city}));
    }

    // The same as a table: GBK or UTF-8, commas or tabs, carriers by their names.
    std::vector<SegmentRow> named = rows;
    named[0].carrier = "中国联通";
    named[1].carrier = "移动虚拟运营商";
    named[2].carrier = "广电";
    for (bool utf8 : {false, true}) {
        for (char separator : {',', '\t'}) {
            const SegmentFileRead table = parseSegmentFile(segmentTable(named, utf8, separator));
            ASSERT_TRUE(table.file) << table.error.reason;
            EXPECT_EQ(table.file->format, SegmentFileFormat::TextTable);
            ASSERT_EQ(table.file->entries.size(), 5u);
            EXPECT_EQ(table.file->entries[0].carrier, Carrier::Unicom);
            EXPECT_EQ(table.file->entries[1].carrier, Carrier::Mobile);
            EXPECT_EQ(table.file->entries[2].carrier, std::nullopt);
            EXPECT_EQ(table.file->entries[3].carrier, std::nullopt); // no column
            EXPECT_EQ(table.file->places[table.file->entries[3].place],
                      (SegmentPlace{"江苏", "淮安"}));
        }
    }
    // No header, quotes, blank lines, CR line ends and a repeated line are fine.
    const SegmentFileRead loose =
        parseSegmentFile("\"1991234\",\"江苏\",\"淮安\"\r\r\n1991234,江苏,淮安\r1660001,北京");
    ASSERT_TRUE(loose.file) << loose.error.reason;
    ASSERT_EQ(loose.file->entries.size(), 2u);
    EXPECT_EQ(loose.file->places[loose.file->entries[1].place], (SegmentPlace{"北京", ""}));
}

// Returns a copy with a 32-bit value written little-endian at byte `at`, lowest byte first; for
// example, 8 at offset 4 writes 08 00 00 00. Four bytes must exist there.
std::string withLe32(std::string bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

/// Each kind of damage, and what the refusal names.
struct Damage {
    const char* name;
    // bytes is the whole input file, and reason must appear somewhere in the refusal.
    std::string bytes;
    std::string reason; // a part of the English reason
};

// Each damaged input starts from one good three-row phone.dat and alters the header's index offset
// at bytes 4..7, or the index entries that follow the records.
std::vector<Damage> damagedFiles()
{
    const std::vector<SegmentRow> rows = {
        {1660001, "北京", "北京", 2}, {1991234, "江苏", "淮安", 3}, {1991235, "云南", "大理", 3}};
    const std::string good = phoneDat(rows);
    // With three 9-byte entries, the index starts 27 bytes before the end. Each entry holds its
    // segment in its first four bytes and its record offset in the next four.
    const std::uint32_t index = static_cast<std::uint32_t>(good.size() - 27);
    std::string swapped = good;
    std::swap_ranges(swapped.begin() + index, swapped.begin() + index + 9,
                     swapped.begin() + index + 9);
    std::string noNul = good;
    // The byte before the index is the last record's terminating NUL.
    noNul[index - 1] = 'x';
    // An 8-byte header whose index offset of 8 points just past itself, followed by
    // kMaxSegmentEntries + 1 zeroed 9-byte entries, one over the bound.
    std::string tooMany = std::string("2302") + std::string(4, '\0');
    tooMany = withLe32(tooMany, 4, 8) + std::string(9 * (kMaxSegmentEntries + 1), '\0');
    // Text-table cases are GB18030 with a header line, so data lines count from 2.
    const std::string gbkHeader = utf8ToGb18030("号段,省份,城市\r\n");
    // An index offset of size+1, or of 3 (inside the header), is refused. An offset exactly at the
    // end leaves an empty index, and six bytes are too short for a header. A segment given twice
    // with different places names both of its lines.
    return {
        {"index offset past the end",
         withLe32(good, 4, static_cast<std::uint32_t>(good.size() + 1)),
         "offset 4: the index offset"},
        {"index offset into the header", withLe32(good, 4, 3), "offset 4: the index offset"},
        {"truncated index", good.substr(0, good.size() - 4),
         "offset " + std::to_string(good.size() - 9) + ": the index is truncated"},
        {"index out of order", swapped, "out of order"},
        {"record offset out of range", withLe32(good, index + 4, index), "outside the records"},
        {"record offset inside a record", withLe32(good, index + 4, 9),
         "not the start of a record"},
        {"record without its NUL", noNul, "has no NUL before the index"},
        {"segment of six digits", withLe32(good, index, 199123), "not a seven-digit"},
        {"short header", std::string("2302\0\0", 6), "offset 0"},
        {"empty index", withLe32(good, 4, static_cast<std::uint32_t>(good.size())), "no segment"},
        {"too many entries", tooMany, "more than 2000000"},
        {"line of six digits",
         gbkHeader + utf8ToGb18030("1991234,江苏,淮安\r\n199123,江苏,淮安\r\n"), "line 3:"},
        {"line without a name", gbkHeader + "1991234,,\r\n", "line 2:"},
        {"line of text", gbkHeader + utf8ToGb18030("1991234,江苏,淮安\r\n一九九,江苏,淮安\r\n"),
         "line 3:"},
        {"segment given twice",
         gbkHeader +
             utf8ToGb18030("1991234,江苏,淮安\r\n1660001,北京,北京\r\n1991234,北京,北京\r\n"),
         "line 4: segment 1991234 was given another place or carrier on line 2"},
    };
}

/// A program folder like a user's: the shipped-like tree and table, a stamp, tasks, and the
/// shipped sys.ini.
class SegmentImport : public ::testing::Test {
protected:
    // Writes add.dat in GB18030 and copies sys.ini. It then creates data.mdb from the program's
    // table definitions, with stamp 1000, eight 手机分类 rows and one task in each task table.
    void SetUp() override
    {
        dir.write("add.dat", utf8ToGb18030(kRegionTree));
        std::filesystem::copy_file(QORVANE_SHIPPED_INI, dir.file("sys.ini"));
        test::createDatabase(
            dir.file("data.mdb"),
            {kCreateClassificationTable, kCreateClassificationIndex, kCreateDataVersionTable,
             kCreateSearchTaskTable, kCreateDirectoryTaskTable,
             "INSERT INTO 数据版本 VALUES (1000, 'shipped')",
             "INSERT INTO 手机分类 VALUES ('1390005', '北京市', '移动')",
             "INSERT INTO 手机分类 VALUES ('1390017', '江苏省淮安市', '移动')",
             "INSERT INTO 手机分类 VALUES ('1380013', '江苏省南京市', '移动')",
             "INSERT INTO 手机分类 VALUES ('1350871', '云南省大理白族自治州', '移动')",
             "INSERT INTO 手机分类 VALUES ('1330230', '重庆市', '电信')",
             "INSERT INTO 手机分类 VALUES ('1390432', '吉林省吉林市', '移动')",
             "INSERT INTO 手机分类 VALUES ('1380898', '海南省海口市', '移动')",
             "INSERT INTO 手机分类 VALUES ('1300710', '湖北省襄樊市', '联通')",
             "INSERT INTO 搜索手机号 VALUES ('装修', 10, '装修 公司', '', 'baidu', '', 2)",
             "INSERT INTO 企业名录 VALUES ('五金', '五金', '100', '40', '40%', '', 'http://d/1')"});
    }

    /// 16x, 17x and 19x segments of known places, one shipped segment placed elsewhere, and
    /// places without a region.
    static std::vector<SegmentRow> newSegments()
    {
        // Seven of these ten resolve to a region. 1380898 and 1390017 replace existing rows, the
        // other five are new, and the three rows for 三亚 and 火星 are skipped: 7 of 10, with 5 new
        // and 2 replaced.
        return {
            {1380898, "湖北", "襄阳", 1}, // replaces 海南省海口市
            {1390017, "江苏", "淮安", 1}, // replaces the same row
            {1660001, "北京", "北京", 2},
            {1710000, "云南", "大理州", 6}, // a virtual operator of 移动
            {1920000, "重庆", "万州", 0},   // 192: no carrier's prefix in sys.ini
            {1950000, "吉林", "吉林", 9},   // an unknown card type: 195 is 移动's
            {1980000, "海南", "三亚", 1},   // no such region in the tree
            {1980001, "海南", "三亚", 1},
            {1990000, "火星", "基地", 3},
            {1991234, "江苏", "淮安", 3},
        };
    }

    // Dumps a table as one line per row, ordered by its first column, with fields joined by "|".
    // It opens its own Database, so each call sees what the last command left on disk. The name is
    // pasted into the SQL, and only fixed table names are passed.
    std::string table(const std::string& name) const
    {
        Database db;
        EXPECT_TRUE(db.open(dir.file("data.mdb")));
        std::string text;
        Recordset r = db.query("select * from " + name + " order by 1");
        for (; !r.atEnd(); r.next()) {
            for (int c = 1; c <= r.columnCount(); ++c)
                text += r.text(c) + (c < r.columnCount() ? "|" : "\n");
        }
        return text;
    }

    TempDir dir;
};

TEST_F(SegmentImport, NewSegmentsReachLookupSegmentsAndTheRegionExport)
{
    // The task tables are captured before the import so it can be shown not to touch them.
    const std::string tasks = table("搜索手机号") + table("企业名录");
    const auto file = dir.write("phone.dat", phoneDat(newSegments()));
    auto r = runCommand({"data", "import", file.string()}, {}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported 7 of 10 segments from " + file.string() +
                         " (phone.dat, version 2302): 5 new, 2 replaced\n");
    EXPECT_EQ(r.err, "qorvane: skipped 3 segments of 2 places that are no region of add.dat: "
                     "海南|三亚 (2), 火星|基地 (1)\n");

    EXPECT_EQ(table("搜索手机号") + table("企业名录"), tasks);
    // 1660001 takes 联通 from its type code. 1920000 stores 其他 because neither its code nor its 192
    // prefix names a carrier, while 1950000's unknown code falls back to 195's 移动.
    EXPECT_EQ(table("手机分类"), "1300710|湖北省襄樊市|联通\n"
                                 "1330230|重庆市|电信\n"
                                 "1350871|云南省大理白族自治州|移动\n"
                                 "1380013|江苏省南京市|移动\n"
                                 "1380898|湖北省襄樊市|移动\n"
                                 "1390005|北京市|移动\n"
                                 "1390017|江苏省淮安市|移动\n"
                                 "1390432|吉林省吉林市|移动\n"
                                 "1660001|北京市|联通\n"
                                 "1710000|云南省大理白族自治州|移动\n"
                                 "1920000|重庆市|其他\n"
                                 "1950000|吉林省吉林市|移动\n"
                                 "1991234|江苏省淮安市|电信\n");

    // 1920000 now has a row. 193 has none, and 198's rows were skipped, so both print 其他 with the
    // prefix carrier from sys.ini.
    r = runCommand({"lookup", "19912345678", "19200001234", "19300001234", "19800001234"}, {},
                   dir.path());
    EXPECT_EQ(r.out, "19912345678\t江苏省淮安市\t电信\n"
                     "19200001234\t重庆市\t其他\n"
                     "19300001234\t其他\t电信\n"
                     "19800001234\t其他\t移动\n");
    // segments lists imported rows sorted together with the shipped ones.
    EXPECT_EQ(runCommand({"segments", "淮安"}, {}, dir.path()).out, "1390017\n1991234\n");
    EXPECT_EQ(runCommand({"segments", "北京", "--carrier", "联通"}, {}, dir.path()).out,
              "1660001\n");
    EXPECT_EQ(runCommand({"segments", "大理"}, {}, dir.path()).out, "1350871\n1710000\n");

    // The region export files the new numbers under their cities.
    const auto numbers = dir.write("numbers.txt", "19912340000\n13900170001\n19300000000\n"
                                                  "16600010000\n");
    // The region export writes files named out_<region>_..., so the region is the text between the
    // "out_" prefix and the next underscore.
    r = runCommand({"export", "region", "--to", (dir.path() / "out").string(), numbers.string()},
                   {}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> filed; // region -> the numbers of its files
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("out_"))
            filed[name.substr(4, name.find('_', 4) - 4)] += dir.read(name);
    }
    // Matching each number together with its trailing \r keeps one number from matching as the
    // start of a longer one.
    const std::pair<const char*, const char*> expected[] = {{"江苏省淮安市", "19912340000\r"},
                                                            {"江苏省淮安市", "13900170001\r"},
                                                            {"北京市", "16600010000\r"},
                                                            {"其他", "19300000000\r"}};
    for (const auto& [region, number] : expected)
        EXPECT_NE(filed[region].find(number), std::string::npos) << region << " " << number;
}

// A GBK text table imports the same segments, with its named carrier beating the prefix rule for
// 1380898. `data` then reports coverage per prefix, the shipped stamp, and each import's source
// with how many of its rows are still in force.
TEST_F(SegmentImport, AGbkTableImportsAndTheCoverageShowsItsSource)
{
    std::vector<SegmentRow> rows = newSegments();
    rows[0].carrier = "中国电信"; // the table's carrier wins over sys.ini's prefixes
    const auto file = dir.write("号段.txt", segmentTable(rows));
    auto r = runCommand({"data", "import", file.string()}, {}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported 7 of 10 segments from " + file.string() +
                         " (text table): 5 new, 2 replaced\n");
    EXPECT_NE(table("手机分类").find("1380898|湖北省襄樊市|电信\n"), std::string::npos);

    // `data` alone prints the coverage report, in which the 19x row appears twice: once over all
    // segments and once over the imported ones.
    r = runCommand({"data"}, {}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> rowsOf19;
    while (std::getline(lines, line)) {
        if (line.starts_with("19x "))
            rowsOf19.push_back(line);
    }
    // Every segment of 19x, then the imported among them: 192, 195 and 199 one each.
    const std::string expected19 = "19x       0      0      1      0      0      1      0      0"
                                   "      0      1";
    EXPECT_EQ(rowsOf19, (std::vector<std::string>{expected19, expected19})) << r.out;
    // Stamp 1000 reads back as release 0.1.0 under the major*1000000 + minor*1000 + patch packing.
    EXPECT_NE(r.out.find("shipped data: stamp 1000 (release 0.1.0), digest shipped\n"),
              std::string::npos)
        << r.out;
    // 13 rows are the 8 shipped plus 5 new. The 7 imported include the 2 replacements, which
    // leaves 6 shipped.
    EXPECT_NE(r.out.find("total: 13 segments, 7 of them imported\n"), std::string::npos);
    EXPECT_NE(r.out.find("shipped with the program: 6 segments\n"), std::string::npos);
    EXPECT_NE(r.out.find(" from " + file.string() + " (text table): 7 segments, 7 in force\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("laid again over the shipped\nones after every data upgrade"),
              std::string::npos);

    // A second import of some of them: the first keeps what it still gives.
    const auto again = dir.write("again.txt", segmentTable({{1991234, "北京", "北京"}}, true));
    EXPECT_EQ(runCommand({"data", "import", again.string()}, {}, dir.path()).code, 0);
    r = runCommand({"data"}, {}, dir.path());
    EXPECT_NE(r.out.find("(text table): 7 segments, 6 in force\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(again.string() + " (text table): 1 segments, 1 in force\n"),
              std::string::npos);
    EXPECT_EQ(runCommand({"lookup", "19912340000"}, {}, dir.path()).out,
              "19912340000\t北京市\t电信\n");
}

// Every damaged input fails with code 1 and an error that names the file and the reason and ends
// with the unchanged note. data.mdb is compared byte for byte after each attempt.
TEST_F(SegmentImport, ADamagedFileIsRefusedAndTheTableStaysByteForByte)
{
    const std::string before = dir.read("data.mdb");
    for (const Damage& damage : damagedFiles()) {
        SCOPED_TRACE(damage.name);
        const auto file = dir.write("damaged", damage.bytes);
        const auto r = runCommand({"data", "import", file.string()}, {}, dir.path());
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("qorvane: cannot import " + file.string() + ": ")) << r.err;
        EXPECT_NE(r.err.find(damage.reason), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.ends_with("; data.mdb was not changed\n")) << r.err;
        EXPECT_EQ(dir.read("data.mdb"), before);
    }
    // Reading is bounded: an endless device is refused at the size bound.
    const auto endless = runCommand({"data", "import", "/dev/zero"}, {}, dir.path());
    EXPECT_EQ(endless.code, 1);
    EXPECT_NE(endless.err.find("larger than 64 MiB"), std::string::npos) << endless.err;
    // A missing path and a directory both fail as unreadable.
    for (const char* missing : {"no-such-file", "."}) {
        const auto r =
            runCommand({"data", "import", (dir.path() / missing).string()}, {}, dir.path());
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("cannot read it"), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.read("data.mdb"), before);
    // In the window's words too.
    const SegmentImportReport report = importSegmentFile(
        ProgramDir(dir.path()), dir.write("bad.txt", "号段,省份\r\n12,北京\r\n"), {});
    EXPECT_EQ(report.outcome, SegmentImportReport::Outcome::Refused);
    EXPECT_EQ(segmentImportMessage(report),
              "导入号段数据失败：第 2 行：不是七位号段和地区名\n号段数据未作任何改动。");
}

// An import in which every place is unknown, or whose stop token is already set, is refused
// without writing. A missing file argument and an unknown data subcommand are usage errors with
// code 2.
TEST_F(SegmentImport, NothingOfAKnownRegionOrAStopChangesNothing)
{
    const std::string before = dir.read("data.mdb");
    const auto file = dir.write("far.txt", segmentTable({{1990000, "火星", "基地"}}, true));
    const auto r = runCommand({"data", "import", file.string()}, {}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("nothing imported"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("data.mdb"), before);

    // The stop is requested before the call, so the import must see the token and refuse before
    // changing anything.
    std::stop_source stop;
    stop.request_stop();
    const SegmentImportReport stopped =
        importSegmentFile(ProgramDir(dir.path()), dir.write("phone.dat", phoneDat(newSegments())),
                          {}, stop.get_token());
    EXPECT_EQ(stopped.outcome, SegmentImportReport::Outcome::Refused);
    EXPECT_EQ(dir.read("data.mdb"), before);

    EXPECT_EQ(runCommand({"data", "import"}, {}, dir.path()).code, 2);
    EXPECT_EQ(runCommand({"data", "export", "x"}, {}, dir.path()).code, 2);
}

} // namespace
} // namespace qorvane
