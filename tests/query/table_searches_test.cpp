// The three table searches on small fixture regions.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "fixture_region.h"
#include "query/table_searches.h"
#include "support/utf_text.h"

namespace whereabouts {
namespace {

using testing::FixtureData;
using testing::FixtureRegion;

// Length serves as both write position and count, and ends at the number of units before the NUL.
// The text has to fit Units; the longest keys used here have six units.
SearchKey KeyOf(const char16_t* text) {
    SearchKey key{};
    while (text[key.Length] != 0) {
        key.Units[key.Length] = text[key.Length];
        ++key.Length;
    }
    return key;
}

// Province identifies the record that was hit: the rows of the fixture carry different indexes, 1
// to 8, so a hit in the wrong table or row shows.
struct HandSetCase {
    HandsetPrefix Prefix;
    std::int32_t Key;
    std::optional<std::uint8_t> Province;  // the hit's ProvinceIndex; none: not found
};

TEST(FindHandSetRecord, FindsKeyInTableOfPrefix) {
    // Table 14 begins with the key that follows table 13's last key, and both
    // tables lie back to back: a search that overruns its table finds it.
    FixtureRegion region({.HandSetTables = {
                              {13, {{100, 1, 0}, {200, 2, 0}, {300, 3, 0}, {81234, 4, 0}}},
                              {14, {{90000, 5, 0}, {90001, 6, 0}, {99999, 7, 0}}},
                              {15, {}},
                              {16, {{0, 8, 0}}},
                          }});
    // The misses cover the places where a search can go wrong: below the first key, between two
    // keys, past the last one, in an empty table and under a prefix without a table.
    const HandSetCase cases[] = {
        {13, 100, 1},   {13, 200, 2},   {13, 300, 3},   {13, 81234, 4},
        {14, 90000, 5}, {14, 90001, 6}, {14, 99999, 7}, {16, 0, 8},
        {13, 90000, {}},  // above the last key of 13; first key of 14
        {14, 81234, {}},  // below the first key of 14; last key of 13
        {13, 150, {}},    {13, 0, {}},    {15, 0, {}},  // an empty table
        {12, 100, {}},    // no table for the prefix
        {1, 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "prefix " << c.Prefix << " key " << c.Key);
        // The key starts as -1, which no case uses, so a search that reports a hit without filling
        // the record fails the check below.
        HandSetCodeRecord record{-1, 0, 0, 0, 0};
        const int found = FindHandSetRecord(QueryWhereabouts, c.Prefix, c.Key, &record);
        // Has to be an ASSERT: it stops the test before the optional is read for a case that
        // expects no hit.
        ASSERT_EQ(found, c.Province.has_value() ? 1 : 0);
        if (found) {
            EXPECT_EQ(record.Key, c.Key);
            EXPECT_EQ(record.ProvinceIndex, *c.Province);
        }
    }
}

TEST(FindHandSetRecord, SearchesEveryPositionOfALargeTable) {
    std::vector<HandSetCodeRecord> records;
    // Makes 1000 records with the keys 3, 6, 9 up to 3000. The gaps leave two missing keys between
    // neighbours.
    for (std::int32_t key = 3; key < 3 + 3 * 1000; key += 3) records.push_back({key, 0, 0, 0, 0});
    // Table 19 is listed ahead of 13, so the large table does not start at the beginning of the
    // handset area and its offset has to be applied.
    FixtureRegion region({.HandSetTables = {{19, {{1, 0, 0}}}, {13, records}}});
    for (std::int32_t key = 0; key < 3 + 3 * 1000 + 3; ++key) {
        HandSetCodeRecord record;
        // Asks for the keys 0 to 3005, so hits and misses are checked at each position and at both
        // ends. 3003 is a multiple of 3 but lies past the last key, 3000, hence the upper limit in
        // the condition.
        ASSERT_EQ(FindHandSetRecord(QueryWhereabouts, 13, key, &record), (key % 3 == 0 && key >= 3 && key < 3003) ? 1 : 0)
            << key;
    }
}

// A record takes 8 bytes, so the planned size of 16 ends after key 2. A search has to respect the
// planned size as well as the directory's count, or it would read beyond the area.
TEST(FindHandSetRecord, StaysInsideTheHandsetArea) {
    // The directory claims 3 records for table 13, but the planned handset
    // area holds 2; the third lies beyond it.
    FixtureRegion region({.HandSetTables = {{13, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}},
                          .HandSetCodeSize = 16});
    HandSetCodeRecord record;
    EXPECT_EQ(FindHandSetRecord(QueryWhereabouts, 13, 2, &record), 1);
    EXPECT_EQ(FindHandSetRecord(QueryWhereabouts, 13, 3, &record), 0);

    // A directory count beyond its 20 entries reads only the 20.
    QueryWhereabouts.HandSetDirectoryCount = 1000;
    // Prefix 77 has no table, so the search passes all the entries it will read before giving up.
    // A search that believed the count of 1000 would run on past the directory.
    EXPECT_EQ(FindHandSetRecord(QueryWhereabouts, 77, 1, &record), 0);
    EXPECT_EQ(FindHandSetRecord(QueryWhereabouts, 13, 1, &record), 1);
}

// The 12 given for table 13 is no multiple of the 8-byte record, so table 14 would begin in the
// middle of a record position. It is treated as not found, while table 13 in front of it still
// works.
TEST(FindHandSetRecord, TableAfterAnOddSizedOneFindsNothing) {
    FixtureRegion region({.HandSetTables = {{13, {{1, 0, 0}}, 12}, {14, {{5, 0, 0}}}}});
    HandSetCodeRecord record;
    EXPECT_EQ(FindHandSetRecord(QueryWhereabouts, 13, 1, &record), 1);
    EXPECT_EQ(FindHandSetRecord(QueryWhereabouts, 14, 5, &record), 0);
}

// Run gives the index of the first row with the code and the number of rows that share it. An
// empty Run means the code must not be found.
struct RunCase {
    std::int32_t Code;
    std::optional<CodeRun> Run;
};

void ExpectRuns(int (*find)(const CQueryWhereabouts&, std::int32_t, CodeRun*), const std::vector<RunCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.Code);
        // -1 is no valid index or length, so a hit that leaves the run unset cannot pass.
        CodeRun run{-1, -1};
        const int found = find(QueryWhereabouts, c.Code, &run);
        ASSERT_EQ(found, c.Run.has_value() ? 1 : 0);
        if (found) {
            EXPECT_EQ(run.First, c.Run->First);
            EXPECT_EQ(run.Length, c.Run->Length);
        }
    }
}

TEST(FindCityCodeRun, WidensHitToWholeRunWithinTable) {
    // The search may land on any row of a run and has to widen in both directions: 755 must give
    // first row 3 and length 3 wherever it lands. The runs for 10 and 999 touch the two ends of
    // the table, where widening has to stop at the bounds and not at a different code.
    FixtureRegion region({.CityCodes = {{10, 0, 0}, {10, 0, 1},                // run at the start
                                        {20, 0, 0},
                                        {755, 0, 0}, {755, 0, 1}, {755, 0, 2},
                                        {999, 0, 0}, {999, 0, 1}}});            // run at the end
    ExpectRuns(FindCityCodeRun, {
        {10, CodeRun{0, 2}},
        {20, CodeRun{2, 1}},
        {755, CodeRun{3, 3}},
        {999, CodeRun{6, 2}},
        {9, {}}, {11, {}}, {1000, {}}, {0, {}}, {-1, {}},
        {65536 + 10, {}},  // compared as 32 bits, not cut to the stored 16
    });
}

TEST(FindCityCodeRun, OneRecordAndEmptyTables) {
    {
        FixtureRegion region({.CityCodes = {{755, 0, 0}}});
        // With one row, the codes just below and above it leave the search with nothing on either
        // side.
        ExpectRuns(FindCityCodeRun, {{755, CodeRun{0, 1}}, {754, {}}, {756, {}}});
    }
    {
        FixtureRegion region({.CityCodes = {}});
        // Code 0 is asked as well, since an empty table must not pass for one that holds a zero
        // row.
        ExpectRuns(FindCityCodeRun, {{0, {}}, {755, {}}});
    }
}

// A city row takes 4 bytes, so a planned size of 8 allows two rows, whatever the summary's count
// of 500 says.
TEST(FindCityCodeRun, CountBeyondPlannedSizeIsCut) {
    // Three records laid out, but the planned size holds two; the summary
    // claims more than all of them.
    FixtureRegion region({.CityCodes = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}},
                          .CityCodeSize = 8,
                          .CityCodeCount = 500});
    ExpectRuns(FindCityCodeRun, {{10, CodeRun{0, 1}}, {20, CodeRun{1, 1}}, {30, {}}});
}

TEST(FindCityCodeRun, CountBelowTableUsesCount) {
    // A count smaller than the table wins too: row 2 also holds 20 but lies past the count, so the
    // run has length 1 and not 2.
    FixtureRegion region({.CityCodes = {{10, 0, 0}, {20, 0, 0}, {20, 0, 1}}, .CityCodeCount = 2});
    ExpectRuns(FindCityCodeRun, {{10, CodeRun{0, 1}}, {20, CodeRun{1, 1}}});
}

struct CountryCase {
    const char16_t* Key;
    std::optional<CodeRun> Run;
};

// The key is shortened from its end until a code matches: 852212 drops to 852, and 121 passes 12
// before it reaches 1. It does not work the other way round: the key 4 must not find 44.
TEST(FindCountryCodeRun, LongestCallingCodeWins) {
    FixtureRegion region({.CountryCodes = {{1, 0}, {1, 1}, {44, 2}, {852, 3}, {1212, 4}, {1212, 5},
                                           {999999, 6}}});
    const CountryCase cases[] = {
        {u"121255", CodeRun{4, 2}},  // 1212 before 121, 12 and 1
        {u"121", CodeRun{0, 2}},
        {u"1", CodeRun{0, 2}},
        {u"44", CodeRun{2, 1}},
        {u"852212", CodeRun{3, 1}},
        {u"999999", CodeRun{6, 1}},
        {u"4", {}},
        {u"5", {}},
        {u"23", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Utf8(c.Key));
        CodeRun run{-1, -1};
        const int found = FindCountryCodeRun(QueryWhereabouts, KeyOf(c.Key), &run);
        ASSERT_EQ(found, c.Run.has_value() ? 1 : 0);
        if (found) {
            EXPECT_EQ(run.First, c.Run->First);
            EXPECT_EQ(run.Length, c.Run->Length);
        }
    }
}

// A country row takes 8 bytes, so 16 bytes hold the rows for 1 and 44. The count of 3 is right for
// the laid-out table, yet 852 must stay out of reach.
TEST(FindCountryCodeRun, CountBeyondPlannedSizeIsCut) {
    FixtureRegion region({.CountryCodes = {{1, 0}, {44, 0}, {852, 0}},
                          .CountryCodeSize = 16,
                          .CountryCodeCount = 3});
    CodeRun run;
    EXPECT_EQ(FindCountryCodeRun(QueryWhereabouts, KeyOf(u"44"), &run), 1);
    EXPECT_EQ(FindCountryCodeRun(QueryWhereabouts, KeyOf(u"852"), &run), 0);
}

TEST(TableSearches, NoRegionFindsNothing) {
    FixtureRegion region({.HandSetTables = {{13, {{81234, 0, 0}}}},
                          .CityCodes = {{755, 0, 0}},
                          .CountryCodes = {{44, 0}}});
    HandSetCodeRecord record;
    CodeRun run;
    // All three keys are found first. Without this, the misses below could come from a bad fixture
    // and would prove nothing.
    ASSERT_EQ(FindHandSetRecord(QueryWhereabouts, 13, 81234, &record), 1);
    ASSERT_EQ(FindCityCodeRun(QueryWhereabouts, 755, &run), 1);
    ASSERT_EQ(FindCountryCodeRun(QueryWhereabouts, KeyOf(u"44"), &run), 1);

    // No region: the table starts, sizes and directory are all still set,
    // but none is followed.
    void* view = QueryWhereabouts.ViewBase;
    QueryWhereabouts.ViewBase = nullptr;
    EXPECT_EQ(FindHandSetRecord(QueryWhereabouts, 13, 81234, &record), 0);
    EXPECT_EQ(FindCityCodeRun(QueryWhereabouts, 755, &run), 0);
    EXPECT_EQ(FindCountryCodeRun(QueryWhereabouts, KeyOf(u"44"), &run), 0);
    QueryWhereabouts.ViewBase = view;

    // A region, but null table starts.
    QueryWhereabouts.HandSetCodeTables = nullptr;
    QueryWhereabouts.CityCodeTable = nullptr;
    QueryWhereabouts.CountryCodeTable = nullptr;
    EXPECT_EQ(FindHandSetRecord(QueryWhereabouts, 13, 81234, &record), 0);
    EXPECT_EQ(FindCityCodeRun(QueryWhereabouts, 755, &run), 0);
    EXPECT_EQ(FindCountryCodeRun(QueryWhereabouts, KeyOf(u"44"), &run), 0);
}

TEST(TableSearches, FreshQueryObjectFindsNothing) {
    // Here nothing is set at all, unlike above, where sizes and counts stayed in place. This is
    // what a search meets when no region was ever attached.
    FixtureRegion::ClearQueryObject();
    HandSetCodeRecord record;
    CodeRun run;
    EXPECT_EQ(FindHandSetRecord(QueryWhereabouts, 13, 81234, &record), 0);
    EXPECT_EQ(FindCityCodeRun(QueryWhereabouts, 755, &run), 0);
    EXPECT_EQ(FindCountryCodeRun(QueryWhereabouts, KeyOf(u"44"), &run), 0);
}

}  // namespace
}  // namespace whereabouts
