// Planning the data set: the handset directory and the planned sizes.
#include <gtest/gtest.h>

#include "dataset/plan_data_set.h"
#include "test_folders.h"

namespace whereabouts {
namespace {

using namespace fixture;

// Copies the global directory in its stored order, so one comparison covers the count, the order,
// the prefixes and the sizes.
std::vector<std::pair<std::int32_t, std::uint32_t>> Directory() {
    std::vector<std::pair<std::int32_t, std::uint32_t>> entries;
    for (int i = 0; i < QueryWhereabouts.HandSetDirectoryCount; ++i)
        entries.emplace_back(QueryWhereabouts.HandSetDirectory[i].Prefix,
                             QueryWhereabouts.HandSetDirectory[i].Size);
    return entries;
}

class PlanTest : public DataFolderTest {
protected:
    // Six base tables of distinct sizes.
    void WriteBaseTables() {
        // The contents are plain filler, as these tests look at planned sizes and not at loaded
        // records.
        WriteFile(Base() / "CompanyAndCard.dat", Bytes(2896));
        WriteFile(Base() / "CityCode.dat", Bytes(40));
        WriteFile(Base() / "CountryCode.dat", Bytes(24));
        WriteFile(Base() / "CountryName.dat", Bytes(96));
        WriteFile(Base() / "ProvinceAndCity.dat", Bytes(656));
        WriteFile(Base() / "AllFileInfo.dat", Bytes(352));
    }
    // Comes to 4064 and must be kept in step with the sizes written above, because the expected
    // totals build on it.
    static constexpr std::uint32_t BaseTablesTotal = 2896 + 40 + 24 + 96 + 656 + 352;
};

TEST_F(PlanTest, HandSetDirectoryFromBothFolders) {
    struct File {
        bool InUpdate;
        std::string Name;
        std::size_t Bytes;
    };
    struct Case {
        const char* What;
        std::vector<File> Files;
        std::vector<std::pair<std::int32_t, std::uint32_t>> Expected;
    };
    // A full table is 100000 keys of 8 bytes, so 400000 + 480000 is cut to 800000, while 80 + 16
    // stays 96. The cap applies when both folders have the file: 800008 from the update alone is
    // kept. Prefix 14 follows 15 in the fourth case because base entries come first and each group
    // is sorted by itself.
    const Case cases[] = {
        {"no handset files", {}, {}},
        {"base only", {{false, "HandSetCode_13.dat", 320000}}, {{13, 320000}}},
        {"both folders: base and update together, capped at a full table",
         {{false, "HandSetCode_13.dat", 400000}, {true, "HandSetCode_13.dat", 480000}},
         {{13, 800000}}},
        {"both folders below the cap",
         {{false, "HandSetCode_13.dat", 80}, {true, "HandSetCode_13.dat", 16}},
         {{13, 96}}},
        {"update only, after every base entry, sorted by name",
         {{true, "HandSetCode_19.dat", 240}, {false, "HandSetCode_15.dat", 8},
          {false, "HandSetCode_13.dat", 16}, {true, "HandSetCode_14.dat", 24}},
         {{13, 16}, {15, 8}, {14, 24}, {19, 240}}},
        {"update only is not capped", {{true, "HandSetCode_18.dat", 800008}}, {{18, 800008}}},
        {"names that are not a two-digit prefix are skipped",
         {{false, "HandSetCode_135.dat", 8}, {false, "HandSetCode_05.dat", 8},
          {false, "HandSetCode_1.dat", 8}, {false, "HandSetCode_1a.dat", 8},
          {false, "HandSetCode_13.dat.dat", 8}, {false, "handsetcode_16.dat", 8},
          {true, "HandSetCode_135.dat", 8}, {true, "HandSetCode_+1.dat", 8},
          {false, "HandSetCode_17.dat", 8}},
         {{17, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The test runner calls SetUp once per test, but each pass ends by removing both folders,
        // so the loop has to set them up again.
        SetUp();
        WriteBaseTables();
        std::uint64_t handSets = 0;
        for (const File& f : c.Files) WriteFile((f.InUpdate ? Update() : Base()) / f.Name, Bytes(f.Bytes));
        // The handset total is summed from the expected directory, so the returned total, the
        // directory and HandSetCodeSize must all agree. With 80 + 16 bytes for one prefix the plan
        // is 4064 + 96 = 4160.
        for (const auto& e : c.Expected) handSets += e.second;
        EXPECT_EQ(PlanDataSet(), BaseTablesTotal + handSets);
        EXPECT_EQ(Directory(), c.Expected);
        EXPECT_EQ(QueryWhereabouts.HandSetCodeSize, handSets);
        fs::remove_all(Base());
        fs::remove_all(Update());
    }
}

TEST_F(PlanTest, ABaseHandSetFileThatCannotBeSizedStillCountsItsUpdate) {
    WriteBaseTables();
    // The name matches in the listing, but no size can be had, so the base part counts as nothing
    // and the entry holds the update's 80 bytes.
    fs::create_directories(Base() / "HandSetCode_13.dat");  // lists, does not open
    WriteFile(Update() / "HandSetCode_13.dat", Bytes(80));
    EXPECT_EQ(PlanDataSet(), BaseTablesTotal + 80);
    // The outer parentheses are needed: the preprocessor would otherwise split the macro argument
    // at the comma inside the braces.
    EXPECT_EQ(Directory(), (decltype(Directory()){{13, 80}}));
}

TEST_F(PlanTest, MoreThanTwentyPrefixesKeepTheFirstTwentyByName) {
    WriteBaseTables();
    // Prefixes 10 to 31 compete for 20 places, so 30 and 31 drop out, and the update for 40 finds
    // no place either. Dropped files must not count in the total, which is 4064 + 160 = 4224.
    for (int prefix = 10; prefix < 32; ++prefix)  // 22 base files
        WriteFile(Base() / HandSetFile(prefix), Bytes(8));
    WriteFile(Update() / HandSetFile(40), Bytes(8));
    EXPECT_EQ(PlanDataSet(), BaseTablesTotal + 20 * 8);
    // Stops here on a wrong count, since the loop below reads 20 entries.
    ASSERT_EQ(QueryWhereabouts.HandSetDirectoryCount, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(QueryWhereabouts.HandSetDirectory[i].Prefix, 10 + i);
}

TEST_F(PlanTest, EachFixedTableTakesItsUpdateCopyOnlyWhenItIsNotEmpty) {
    struct Case {
        const char* What;
        std::string File;
        int BaseBytes;    // -1: no base copy
        int UpdateBytes;  // -1: no update copy
        // A pointer to member lets each row name the size field it checks.
        std::uint32_t CQueryWhereabouts::*Size;
        std::uint32_t Expected;  // planned size
    };
    // An empty update does not hide the base copy, and a missing base is no failure while the
    // update has data. An empty base file without an update is valid too and plans as 0, unlike a
    // missing one.
    const Case cases[] = {
        {"CountryCode update empty", "CountryCode.dat", 24, 0, &CQueryWhereabouts::CountryCodeSize, 24},
        {"CountryCode update wins", "CountryCode.dat", 24, 1600, &CQueryWhereabouts::CountryCodeSize, 1600},
        {"CityCode update empty", "CityCode.dat", 40, 0, &CQueryWhereabouts::CityCodeSize, 40},
        {"CountryName base missing, update present", "CountryName.dat", -1, 3200,
         &CQueryWhereabouts::CountryNameSize, 3200},
        {"ProvinceAndCity base empty, no update", "ProvinceAndCity.dat", 0, -1,
         &CQueryWhereabouts::ProvinceAndCitySize, 0},
        {"CompanyAndCard update empty", "CompanyAndCard.dat", 2896, 0,
         &CQueryWhereabouts::CompanyAndCardSize, 2896},
        {"AllFileInfo base missing, update present", "AllFileInfo.dat", -1, 352,
         &CQueryWhereabouts::AllFileInfoSize, 352},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp();
        WriteBaseTables();
        // Removed first so that -1 really means no file, while 0 writes an empty one.
        fs::remove(Base() / c.File);
        if (c.BaseBytes >= 0) WriteFile(Base() / c.File, Bytes(c.BaseBytes));
        if (c.UpdateBytes >= 0) WriteFile(Update() / c.File, Bytes(c.UpdateBytes));
        const std::uint32_t total = PlanDataSet();
        EXPECT_EQ(QueryWhereabouts.*c.Size, c.Expected);
        const CQueryWhereabouts& q = QueryWhereabouts;
        // No handset files exist here, so the six fixed tables make up the whole total. When the
        // CountryCode update wins it is 4064 - 24 + 1600 = 5640.
        EXPECT_EQ(total, q.CompanyAndCardSize + q.CityCodeSize + q.CountryCodeSize +
                             q.CountryNameSize + q.ProvinceAndCitySize + q.AllFileInfoSize);
        fs::remove_all(Base());
        fs::remove_all(Update());
    }
}

TEST_F(PlanTest, AMissingBaseCopyWithoutUsableUpdateFailsThePlanAtThatTable) {
    WriteBaseTables();
    fs::remove(Base() / "CityCode.dat");
    // An empty update cannot stand in for the missing base, so neither copy is usable.
    WriteFile(Update() / "CityCode.dat", Bytes(0));
    EXPECT_EQ(PlanDataSet(), 0u);
    // The tables are planned in a fixed order that ends at the first failure: CompanyAndCard keeps
    // its size, and the later ones stay at 0.
    EXPECT_EQ(QueryWhereabouts.CompanyAndCardSize, 2896u) << "planned before CityCode";
    EXPECT_EQ(QueryWhereabouts.CountryCodeSize, 0u) << "not planned after the failure";
    EXPECT_EQ(QueryWhereabouts.AllFileInfoSize, 0u);
}

// Each empty file plans as 0 without failing, but their sum is 0 as well, the same value that
// reports a failure. A caller therefore treats both alike.
TEST_F(PlanTest, NothingToLoadIsAFailedPlan) {
    for (const char* name : {"CompanyAndCard.dat", "CityCode.dat", "CountryCode.dat",
                             "CountryName.dat", "ProvinceAndCity.dat", "AllFileInfo.dat"})
        WriteFile(Base() / name, Bytes(0));
    EXPECT_EQ(PlanDataSet(), 0u);
}

TEST_F(PlanTest, ATotalBeyondThirtyTwoBitsFailsThePlanRatherThanWrap) {
    // Sparse files: sizes without the bytes.
    WriteBaseTables();
    // Each size fits in 32 bits by itself, but all six tables come to 4400003312, above
    // 4294967295. A wrapped sum would be 105036016 and look like a valid plan. The files must
    // exist already, as resize_file does not create them.
    fs::resize_file(Base() / "CountryName.dat", 3'000'000'000ull);
    fs::resize_file(Base() / "ProvinceAndCity.dat", 1'400'000'000ull);
    EXPECT_EQ(PlanDataSet(), 0u);
}

}  // namespace
}  // namespace whereabouts
