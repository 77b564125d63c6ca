/*
 * Checks the segment queries against a classification table of segment, region and carrier rows.
 * It covers listing and counting by region text and carrier, inclusive custom ranges, progress
 * reporting, single-segment lookup, and tables laid out in other ways. Most tests run against a
 * fresh database that the fixture builds in a temporary directory, so each starts from the same
 * rows. The layout tests build their own table under the same name. Expected lists are compared
 * whole, so order matters: segments must come back in ascending order.
 */
#include "db/SegmentQueries.h"

#include <gtest/gtest.h>

#include "db/DbFixture.h"
#include "support/FakePrompts.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using Segments = std::vector<std::string>;

// Each test gets its own temporary directory, and the classification database is created there
// before it is opened.
class SegmentQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::createClassification(m_dir.file("data.mdb"));
        // A fatal failure here stops the test body, so no case runs against a database that did
        // not open.
        ASSERT_TRUE(m_db.open(m_dir.file("data.mdb"))) << m_db.lastError();
    }

    test::TempDir m_dir;
    Database m_db;
};

TEST_F(SegmentQueries, ListsAndCountsARegionByCarrierInAscendingOrder)
{
    struct Case {
        const char* region;
        RangeChoice range;
        Segments expected;
    };
    // The count must equal the length of the expected list, so listing and counting apply the same
    // filter. The six 深圳 rows split into 3 mobile, 1 unicom and 1 telecom; 1999999 belongs to no
    // carrier and appears only under all().
    const Case cases[] = {
        // The name matches at the start, in the middle and at the end of 省份.
        {"深圳",
         RangeChoice::all(),
         {"1300001", "1330002", "1340004", "1390000", "1500003", "1999999"}},
        {"深圳", RangeChoice::ofCarrier(Carrier::Mobile), {"1340004", "1390000", "1500003"}},
        {"深圳", RangeChoice::ofCarrier(Carrier::Unicom), {"1300001"}},
        {"深圳", RangeChoice::ofCarrier(Carrier::Telecom), {"1330002"}},
        {"广东", RangeChoice::all(), {"1300001", "1330002", "1380001", "1390000", "1999999"}},
        {"广东省广州市", RangeChoice::ofCarrier(Carrier::Mobile), {"1380001"}},
        {"上海", RangeChoice::all(), {}},
        {"北京", RangeChoice::ofCarrier(Carrier::Unicom), {}},
        // Quotes are values, not SQL.
        {"奥'黑", RangeChoice::all(), {"1770006"}},
        {"'", RangeChoice::ofCarrier(Carrier::Telecom), {"1770006"}},
        {"' or '1'='1", RangeChoice::all(), {}},
        // LIKE wildcards and the escape character are text too.
        {"%", RangeChoice::all(), {}},
        {"_", RangeChoice::ofCarrier(Carrier::Mobile), {}},
        {"深%", RangeChoice::all(), {}},
        {"广东省_圳", RangeChoice::all(), {}},
        {"\\", RangeChoice::all(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        EXPECT_EQ(listSegments(m_db, c.region, c.range).value, c.expected);
        EXPECT_EQ(countSegments(m_db, c.region, c.range).value,
                  static_cast<std::int64_t>(c.expected.size()));
    }
}

TEST_F(SegmentQueries, CustomRangeKeepsTheRegionsSegmentsBetweenBothEnds)
{
    struct Case {
        std::int64_t low;
        std::int64_t high;
        Segments expected;
    };
    // Both ends are inclusive. 1500003 to 1500003 keeps that one segment, while 1500004 to 1500004
    // keeps none. 0 to 9999999 keeps the same six segments as all().
    const Case cases[] = {
        {1330002, 1390000, {"1330002", "1340004", "1390000"}}, // both ends included
        {0, 0, {}},                                            // both boxes empty
        {1390000, 1330002, {}},                                // lower above upper
        {1500003, 1500003, {"1500003"}},
        {1500004, 1500004, {}},
        {0, 9999999, {"1300001", "1330002", "1340004", "1390000", "1500003", "1999999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + "-" + std::to_string(c.high));
        EXPECT_EQ(listSegments(m_db, "深圳", RangeChoice::between(c.low, c.high)).value,
                  c.expected);
    }
}

TEST_F(SegmentQueries, ProgressRunsToTheCountAndBackToZero)
{
    test::FakeProgress progress;
    // The maximum is set to the region's six segments. Each listed segment advances the position
    // by one, and a final 0 resets it.
    const Segments listed = listSegments(m_db, "深圳", RangeChoice::all(), &progress).value;
    EXPECT_EQ(progress.maximum, 6);
    EXPECT_EQ(progress.positions, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 0}));

    // A custom range counts the whole region but advances only for kept segments.
    test::FakeProgress custom;
    // From 1390000 up, three of the six segments are kept (1390000, 1500003, 1999999). Positions
    // stop at 3 before the reset, while the maximum stays 6.
    listSegments(m_db, "深圳", RangeChoice::between(1390000, 1999999), &custom);
    EXPECT_EQ(custom.maximum, 6);
    EXPECT_EQ(custom.positions, (std::vector<std::int64_t>{1, 2, 3, 0}));
}

TEST_F(SegmentQueries, LookupGivesRegionAndCarrierOrNothing)
{
    // A segment stored with no carrier gives an empty carrier string, not nothing. Unknown, empty
    // and quote-laden ids give std::nullopt.
    EXPECT_EQ(lookupSegment(m_db, "1390000").value, (SegmentInfo{"广东省深圳市", "移动"}));
    EXPECT_EQ(lookupSegment(m_db, "1999999").value, (SegmentInfo{"广东省深圳市", ""}));
    EXPECT_EQ(lookupSegment(m_db, "1770006").value, (SegmentInfo{"奥'黑尔", "电信"}));
    EXPECT_EQ(lookupSegment(m_db, "1390001").value, std::nullopt);
    EXPECT_EQ(lookupSegment(m_db, "").value, std::nullopt);
    EXPECT_EQ(lookupSegment(m_db, "1390000' or '1'='1").value, std::nullopt);
}

// The table's regions contain %, _ and a backslash. A region that is only a wildcard character
// must match just the row holding that character, while plain 甲 matches all four rows. Every row
// is 移动, so the mobile count equals the list length.
TEST(SegmentQueriesLayout, RegionsWithWildcardCharactersMatchAsWritten)
{
    test::TempDir dir;
    test::createDatabase(dir.file("data.mdb"),
                         {"CREATE TABLE 手机分类 (手机ID TEXT, 省份 TEXT, 手机类型 TEXT)",
                          "INSERT INTO 手机分类 VALUES ('1300000', '甲%乙', '移动')",
                          "INSERT INTO 手机分类 VALUES ('1300001', '甲_乙', '移动')",
                          "INSERT INTO 手机分类 VALUES ('1300002', '甲\\乙', '移动')",
                          "INSERT INTO 手机分类 VALUES ('1300003', '甲丙乙', '移动')"});
    Database db;
    ASSERT_TRUE(db.open(dir.file("data.mdb")));
    const std::pair<const char*, Segments> cases[] = {
        {"%", {"1300000"}},     {"_", {"1300001"}},
        {"\\", {"1300002"}},    {"甲%乙", {"1300000"}},
        {"甲_乙", {"1300001"}}, {"甲", {"1300000", "1300001", "1300002", "1300003"}},
    };
    for (const auto& [region, expected] : cases) {
        SCOPED_TRACE(region);
        EXPECT_EQ(listSegments(db, region, RangeChoice::all()).value, expected);
        EXPECT_EQ(countSegments(db, region, RangeChoice::ofCarrier(Carrier::Mobile)).value,
                  static_cast<std::int64_t>(expected.size()));
    }
}

TEST(SegmentQueriesLayout, ColumnsAreReadByPositionAndCarrierByName)
{
    // Further columns may exist; 手机类型 may stand anywhere after the first two.
    test::TempDir dir;
    test::createDatabase(
        dir.file("data.mdb"),
        {"CREATE TABLE 手机分类 (手机ID TEXT, 省份 TEXT, 备注 TEXT, 手机类型 TEXT)",
         "INSERT INTO 手机分类 VALUES ('1390000', '广东省深圳市', 'x', '移动')"});
    Database db;
    ASSERT_TRUE(db.open(dir.file("data.mdb")));
    EXPECT_EQ(lookupSegment(db, "1390000").value, (SegmentInfo{"广东省深圳市", "移动"}));
    EXPECT_EQ(listSegments(db, "深圳", RangeChoice::ofCarrier(Carrier::Mobile)).value,
              Segments{"1390000"});

    // Without the table every query fails and says why.
    ASSERT_TRUE(db.execute("drop table 手机分类"));
    // The error texts of all three calls are collected, and each must contain the table name 手机分类.
    for (const std::string& error :
         {listSegments(db, "深圳", RangeChoice::all()).error,
          countSegments(db, "深圳", RangeChoice::all()).error, lookupSegment(db, "1390000").error})
        EXPECT_NE(error.find("手机分类"), std::string::npos) << error;
}

} // namespace
} // namespace qorvane
