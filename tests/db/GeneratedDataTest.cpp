/*
 * Checks the data files the build generates, data.mdb and add.dat, and skips each test when
 * data.mdb is absent. The fixture opens the database per test, and count() runs a query that
 * yields a single value. The tests cover the shape of 手机分类 (size band, unique seven-digit text
 * IDs, allowed carriers, one index, empty task tables), the data stamp against the release number,
 * and a few known lookups. They also check that each province and city name in add.dat finds
 * segments, with the cities' segments never outnumbering their province's.
 */
#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "base/TextFile.h"
#include "db/DataUpgrade.h"
#include "db/SegmentQueries.h"
#include "numbers/NumberRules.h"
#include "support/RunCommand.h"

namespace qorvane {
namespace {

// The data files the build generates; these tests check them when the build has made them.
const std::filesystem::path kDataDir = QORVANE_GENERATED_DATA_DIR;

class GeneratedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP inside SetUp skips the test body too, so a build without generated data skips
        // these tests rather than failing them.
        if (!std::filesystem::exists(kDataDir / "data.mdb"))
            GTEST_SKIP() << "no generated data in " << kDataDir;
        ASSERT_TRUE(m_db.open(kDataDir / "data.mdb")) << m_db.lastError();
    }

    // Reads the first column of the first row; every query passed here yields exactly one value.
    std::int64_t count(const char* sql) { return m_db.query(sql).integer(1); }

    Database m_db;
};

TEST_F(GeneratedData, ClassificationTableHoldsEverySegmentOnce)
{
    // Debian 12's libphonenumber places about 320,000 segments below country level.
    const std::int64_t rows = count("select count(*) from 手机分类");
    // Only a band is checked, so a source that adds or drops some segments still passes.
    EXPECT_GT(rows, 300'000);
    EXPECT_LE(rows, 700'000);
    EXPECT_EQ(count("select count(distinct 手机ID) from 手机分类"), rows);
    // 手机ID is compared as text. That gives numeric order here only because every value has seven
    // digits, and typeof rejects integers stored in the column.
    EXPECT_EQ(count("select count(*) from 手机分类 where length(手机ID) <> 7 or "
                    "手机ID < '1300000' or 手机ID > '1999999' or typeof(手机ID) <> 'text'"),
              0);
    EXPECT_EQ(count("select count(*) from 手机分类 where 省份 = '' or 省份 = '中国'"), 0);
    EXPECT_EQ(
        count("select count(*) from 手机分类 where 手机类型 not in ('移动','联通','电信','')"), 0);
    EXPECT_EQ(count("select count(*) from sqlite_master where type = 'index' and "
                    "tbl_name = '手机分类'"),
              1);
    EXPECT_EQ(count("select count(*) from 搜索手机号"), 0);
    EXPECT_EQ(count("select count(*) from 企业名录"), 0);

    // The stamp a user's copy is compared with: this release's number and the data's digest.
    const auto stamp = readDataStamp(m_db);
    ASSERT_TRUE(stamp);
    int major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(QORVANE_VERSION, "%d.%d.%d", &major, &minor, &patch), 3);
    // The stamp packs major.minor.patch as major*1000000 + minor*1000 + patch, so 0.1.0 gives
    // 1000.
    EXPECT_EQ(stamp->version, major * 1'000'000 + minor * 1'000 + patch);
    EXPECT_EQ(stamp->digest.size(), 16u) << stamp->digest;
}

TEST_F(GeneratedData, KnownNumbersLookUp)
{
    const auto beijing = lookupSegment(m_db, "1380013").value;
    ASSERT_TRUE(beijing);
    EXPECT_NE(beijing->region.find("北京"), std::string::npos) << beijing->region;
    EXPECT_EQ(beijing->carrier, "移动");

    const auto shenzhenMobile =
        listSegments(m_db, "深圳", RangeChoice::ofCarrier(Carrier::Mobile)).value;
    ASSERT_GT(shenzhenMobile.size(), 1000u);
    // Checking both ends of the ascending list catches a listing that strays past 深圳's segments on
    // either side.
    for (const std::string& segment : {shenzhenMobile.front(), shenzhenMobile.back()}) {
        const auto info = lookupSegment(m_db, segment).value;
        ASSERT_TRUE(info);
        EXPECT_EQ(info->region, "广东省深圳市");
        EXPECT_EQ(info->carrier, "移动");
    }

    // The command-line lookup of the same segment must print the whole 省份 text.
    const auto r = test::runCommand({"lookup", "13800138000"}, {}, kDataDir);
    EXPECT_EQ(r.out, "13800138000\t北京市\t移动\n");
}

TEST_F(GeneratedData, RegionTreeNamesFindTheirSegments)
{
    // Each 省份 with its number of segments, to match the names against as the picker's
    // LIKE query does, without a table scan per name.
    std::vector<std::pair<std::string, std::int64_t>> regions;
    // One grouped query yields each distinct 省份 with its row count. segmentsOf then sums the
    // counts of every 省份 that contains a name, the same substring match the picker's LIKE makes.
    for (Recordset r = m_db.query("select 省份, count(*) from 手机分类 group by 省份"); !r.atEnd();
         r.next())
        regions.emplace_back(r.text(1), r.integer(2));
    const auto segmentsOf = [&](const std::string& name) {
        std::int64_t n = 0;
        for (const auto& [region, count] : regions) {
            if (region.find(name) != std::string::npos)
                n += count;
        }
        return n;
    };

    const auto bytes = readFileBytes(kDataDir / "add.dat");
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(bytes->ends_with("\r\n"));
    std::vector<std::string> lines;
    // Lines end in CRLF, and the file must end in one, so splitting on "\r\n" leaves no partial
    // last line; a bare \n inside a line is flagged below.
    for (std::size_t begin = 0; begin < bytes->size();) {
        const std::size_t end = bytes->find("\r\n", begin);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(bytes->substr(begin, end - begin));
        begin = end + 2;
    }
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const auto names = splitText(line, ' ');
        ASSERT_GE(names.size(), 2u) << "a province and at least one city";
        // The first name on a line is the province and the rest are its cities; each must find at
        // least one segment.
        const std::int64_t inProvince = segmentsOf(names.front());
        EXPECT_GT(inProvince, 0);
        std::int64_t inCities = 0;
        for (std::size_t i = 1; i < names.size(); ++i) {
            const std::int64_t n = segmentsOf(names[i]);
            EXPECT_GT(n, 0) << names[i];
            inCities += n;
        }
        // A city's name finds only its own segments, so the cities share out the province's.
        EXPECT_LE(inCities, inProvince);
    }
    EXPECT_GE(lines.size(), 31u) << "every province-level division";
    const auto guangdong = std::find_if(
        lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("广东 "); });
    ASSERT_NE(guangdong, lines.end());
    EXPECT_NE(guangdong->find(" 深圳"), std::string::npos);
    // countSegments through the real query must agree with the substring sum for 深圳.
    EXPECT_EQ(countSegments(m_db, "深圳", RangeChoice::all()).value, segmentsOf("深圳"));
}

} // namespace
} // namespace qorvane
