// Loading the tables into a zero-filled region, by the planned layout.
#include <gtest/gtest.h>

#include "dataset/load_table_region.h"
#include "dataset/plan_data_set.h"
#include "query/table_searches.h"
#include "test_folders.h"

namespace whereabouts {
namespace {

using namespace fixture;

// Checks where LoadTableRegion puts the tables, which bytes it leaves there, and that it stays
// inside the planned region. Tests write files into the base and update folders, plan, hand a
// zeroed buffer to the global QueryWhereabouts as its view, load, and then compare offsets and
// bytes. Files have to be in place before the plan, which fixes the sizes the region is built
// from; the last test changes them afterwards to see the load keep to the old sizes. With zeros
// inside and a run of GuardByte behind, stray writes show up in the gaps as well as just past the
// end.
constexpr unsigned char GuardByte = 0xEE;

class LoadTest : public DataFolderTest {
protected:
    // Plans the data set and gives it a zero-filled region followed by a
    // guard that the load must never touch.
    void PlanAndMakeRegion() {
        ASSERT_NE(PlanDataSet(), 0u);
        regionBytes_ = TableRegionBytes();
        // Whole 64-bit words keep the base aligned for the records, and rounding up leaves at
        // least 64 guard bytes: a region of 640 bytes gives (640 + 71) / 8 = 88 words, or 704
        // bytes. The checks on gaps rely on assign zeroing them all.
        memory_.assign((regionBytes_ + 64 + 7) / 8, 0);
        auto* bytes = reinterpret_cast<unsigned char*>(memory_.data());
        std::fill(bytes + regionBytes_, bytes + memory_.size() * 8, GuardByte);
        QueryWhereabouts.ViewBase = memory_.data();
        QueryWhereabouts.ViewSize = regionBytes_;
    }
    // The global outlives the fixture but memory_ does not, so the pointer is cleared before the
    // buffer is freed. A later test would otherwise load into freed memory.
    void TearDown() override {
        QueryWhereabouts.ViewBase = nullptr;
        DataFolderTest::TearDown();
    }
    const unsigned char* Region() const {
        return reinterpret_cast<const unsigned char*>(memory_.data());
    }
    std::size_t Offset(const void* table) const {
        return static_cast<const unsigned char*>(table) - Region();
    }
    bool GuardIntact() const {
        const auto* bytes = Region();
        return std::all_of(bytes + regionBytes_, bytes + memory_.size() * 8,
                           [](unsigned char b) { return b == GuardByte; });
    }
    // Takes a half-open range of two offsets, whereas At takes an offset and a length.
    bool AllZero(std::size_t from, std::size_t to) const {
        return std::all_of(Region() + from, Region() + to, [](unsigned char b) { return b == 0; });
    }
    Bytes At(std::size_t offset, std::size_t bytes) const {
        return Bytes(Region() + offset, Region() + offset + bytes);
    }

    std::uint64_t regionBytes_ = 0;
    std::vector<std::uint64_t> memory_;
};

TEST_F(LoadTest, PlacesEveryTableByThePlannedSizes) {
    std::vector<HandSetCodeRecord> handSets;
    for (int k = 0; k < 12; ++k) handSets.push_back(HandSet(k * 10, 1, 2, 3, 4));
    WriteFile(Base() / "HandSetCode_13.dat", BytesOf(handSets));                 // 96
    WriteFile(Base() / "CompanyAndCard.dat", Bytes{});                            // 0
    WriteFile(Base() / "CountryCode.dat", Filled(16, 0x33));                      // 16
    WriteFile(Base() / "CountryName.dat", Filled(64, 0x55));                      // 64
    WriteFile(Base() / "CityCode.dat", Filled(12, 0x22));                         // 12
    WriteFile(Base() / "ProvinceAndCity.dat", Bytes{});                           // 0
    // Byte i holds 7 + i modulo 256, so the last four bytes are 99 to 102 and the counts expected
    // below cannot have come from the file.
    const Bytes info = AllFileInfoTable(7);
    WriteFile(Base() / "AllFileInfo.dat", info);                                  // 352
    PlanAndMakeRegion();
    EXPECT_EQ(regionBytes_, 640u);

    ASSERT_EQ(LoadTableRegion(), 1);
    const CQueryWhereabouts& q = QueryWhereabouts;
    EXPECT_EQ(Offset(q.HandSetCodeTables), 0u);
    // A table starts at the next multiple of 8 strictly past the end of the one before: 96 leads
    // to 104 although it is a multiple itself, and 220 leads to 224. An empty table therefore
    // still moves the next one on by 8, as from 104 to 112.
    EXPECT_EQ(Offset(q.CompanyAndCardTable), 104u);
    EXPECT_EQ(Offset(q.CountryCodeTable), 112u);
    EXPECT_EQ(Offset(q.CountryNameTable), 136u);
    EXPECT_EQ(Offset(q.CityCodeTable), 208u);
    EXPECT_EQ(Offset(q.ProvinceAndCityTable), 224u);
    EXPECT_EQ(Offset(q.AllFileInfoTable), 232u);

    EXPECT_EQ(At(0, 96), BytesOf(handSets));
    EXPECT_EQ(At(112, 16), Filled(16, 0x33));
    EXPECT_EQ(At(136, 64), Filled(64, 0x55));
    EXPECT_EQ(At(208, 12), Filled(12, 0x22));
    EXPECT_TRUE(AllZero(220, 232)) << "gaps stay zero";
    // The record as the file holds it, its entries included, except the two
    // counts: 12 bytes of CityCode, 16 of CountryCode.
    EXPECT_EQ(At(232, 348), Bytes(info.begin(), info.begin() + 348));
    // The loader works the counts out from the loaded sizes: 12 / 4 bytes a record is 3, and 16 /
    // 8 is 2.
    EXPECT_EQ(q.AllFileInfoTable->CityCodeCount, 3);
    EXPECT_EQ(q.AllFileInfoTable->CountryCodeCount, 2);
    EXPECT_TRUE(AllZero(232 + 352, 640));
    EXPECT_TRUE(GuardIntact());
}

// The plan succeeds here, so the missing view alone makes the load return 0.
TEST_F(LoadTest, WithoutAViewNothingLoads) {
    SmallDataSet::WriteFixedTables(Base());
    ASSERT_NE(PlanDataSet(), 0u);
    EXPECT_EQ(LoadTableRegion(), 0);
}

TEST_F(LoadTest, UpdateCopiesReplaceBaseCopiesWhenNotEmpty) {
    SmallDataSet::WriteFixedTables(Base());
    // The base copies of these two tables take only 16 and 24 bytes, so the plan has to make room
    // for the update sizes.
    WriteFile(Update() / "CityCode.dat", Filled(4000, 0x44));
    WriteFile(Update() / "CountryCode.dat", Filled(1600, 0x45));
    WriteFile(Update() / "CountryName.dat", Bytes{});  // empty: base copy
    fs::remove(Base() / "ProvinceAndCity.dat");          // update copy alone suffices
    const Bytes provinces = ProvinceAndCityTable(SmallDataSet::Provinces());
    WriteFile(Update() / "ProvinceAndCity.dat", provinces);
    const Bytes info = AllFileInfoTable(40);
    WriteFile(Update() / "AllFileInfo.dat", info);
    PlanAndMakeRegion();

    ASSERT_EQ(LoadTableRegion(), 1);
    const CQueryWhereabouts& q = QueryWhereabouts;
    EXPECT_EQ(At(Offset(q.CityCodeTable), 4000), Filled(4000, 0x44));
    EXPECT_EQ(At(Offset(q.CountryCodeTable), 1600), Filled(1600, 0x45));
    EXPECT_EQ(At(Offset(q.CountryNameTable), q.CountryNameSize),
              CountryNameTable(SmallDataSet::Countries()));
    EXPECT_EQ(At(Offset(q.ProvinceAndCityTable), provinces.size()), provinces);
    // The base copy is all zeros, so the marked bytes can only be the update's.
    EXPECT_EQ(At(Offset(q.AllFileInfoTable), 348), Bytes(info.begin(), info.begin() + 348));
    EXPECT_EQ(q.AllFileInfoTable->CityCodeCount, 1000);
    EXPECT_EQ(q.AllFileInfoTable->CountryCodeCount, 200);
    EXPECT_TRUE(GuardIntact());
}

TEST_F(LoadTest, TheBaseCopyOfAllFileInfoIsRequiredEvenWithAnUpdate) {
    SmallDataSet::WriteFixedTables(Base());
    fs::remove(Base() / "AllFileInfo.dat");
    WriteFile(Update() / "AllFileInfo.dat", AllFileInfoTable(1));
    // The plan still succeeds without the base copy; it is the load that fails.
    PlanAndMakeRegion();
    EXPECT_EQ(LoadTableRegion(), 0);
    // Every other table was read first.
    EXPECT_EQ(At(Offset(QueryWhereabouts.ProvinceAndCityTable), 656 * 2),
              ProvinceAndCityTable(SmallDataSet::Provinces()));
}

TEST_F(LoadTest, AShortAllFileInfoStillGetsAWholeRecordInsideTheRegion) {
    SmallDataSet::WriteFixedTables(Base());
    const Bytes shortInfo = Filled(100, 0x61);
    WriteFile(Base() / "AllFileInfo.dat", shortInfo);
    PlanAndMakeRegion();
    const CQueryWhereabouts& q = QueryWhereabouts;
    EXPECT_EQ(q.AllFileInfoSize, 100u);
    ASSERT_EQ(LoadTableRegion(), 1);
    const std::size_t at = Offset(q.AllFileInfoTable);
    // The planned size is 100, yet the loader writes counts at the end of a 352-byte record, so
    // the region needs room for the whole of it.
    EXPECT_LE(at + sizeof(AllFileInfoRecord), regionBytes_);
    EXPECT_EQ(At(at, 100), shortInfo);
    EXPECT_TRUE(AllZero(at + 100, at + 348));
    EXPECT_EQ(q.AllFileInfoTable->CityCodeCount, 4);
    EXPECT_EQ(q.AllFileInfoTable->CountryCodeCount, 3);
    EXPECT_TRUE(GuardIntact());
    // The searches read the counts from the whole record.
    EXPECT_EQ(CityCodeRecordCount(QueryWhereabouts), 4);
    EXPECT_EQ(CountryCodeRecordCount(QueryWhereabouts), 3);
}

TEST_F(LoadTest, HandSetTablesLieBackToBackByTheirLoadedSizes) {
    SmallDataSet::WriteFixedTables(Base());
    // 13: the update changes two of three keys, so the merged table is
    // shorter than planned. 15: no update. 17: 804 bytes, odd tail. 19:
    // update only, out of order.
    WriteFile(Base() / HandSetFile(13), BytesOf(std::vector{HandSet(1, 1), HandSet(2, 1), HandSet(3, 1)}));
    WriteFile(Update() / HandSetFile(13), BytesOf(std::vector{HandSet(3, 2), HandSet(2, 2)}));
    WriteFile(Base() / HandSetFile(15), BytesOf(std::vector{HandSet(7, 5)}));
    std::vector<HandSetCodeRecord> hundred;
    for (int k = 0; k < 100; ++k) hundred.push_back(HandSet(k, 6));
    Bytes odd = BytesOf(hundred);
    odd.insert(odd.end(), {9, 9, 9, 9});
    WriteFile(Base() / HandSetFile(17), odd);
    WriteFile(Update() / HandSetFile(19), BytesOf(std::vector{HandSet(50, 7), HandSet(40, 7)}));
    PlanAndMakeRegion();
    const CQueryWhereabouts& q = QueryWhereabouts;
    // The plan adds base and update sizes without looking at keys: 13 takes 24 + 16, and 17 counts
    // its 4 odd bytes. That makes 868, while the loaded tables take 24 + 8 + 800 + 16 = 848.
    const std::uint32_t planned = 40 + 8 + 804 + 16;
    ASSERT_EQ(q.HandSetCodeSize, planned);

    ASSERT_EQ(LoadTableRegion(), 1);
    ASSERT_EQ(q.HandSetDirectoryCount, 4);
    // Loaded sizes: 13 keeps one record for each key, and 17 drops the tail that is no whole
    // record.
    const std::pair<std::int32_t, std::uint32_t> expected[] = {{13, 24}, {15, 8}, {17, 800}, {19, 16}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.HandSetDirectory[i].Prefix, expected[i].first);
        EXPECT_EQ(q.HandSetDirectory[i].Size, expected[i].second);
    }
    // Equal keys take the update's record, and the result is in key order although the update file
    // lists 3 before 2.
    EXPECT_EQ(At(0, 24), BytesOf(std::vector{HandSet(1, 1), HandSet(2, 2), HandSet(3, 2)}));
    EXPECT_EQ(At(24, 8), BytesOf(std::vector{HandSet(7, 5)}));
    EXPECT_EQ(At(32, 800), BytesOf(hundred));
    EXPECT_EQ(At(832, 16), BytesOf(std::vector{HandSet(40, 7), HandSet(50, 7)}));
    EXPECT_TRUE(AllZero(848, Offset(q.CompanyAndCardTable))) << "unused handset space stays zero";
    // The fixed tables start after the planned 868 bytes, not the loaded 848, so a shorter merge
    // does not move them.
    EXPECT_EQ(Offset(q.CompanyAndCardTable), NextTableStart(std::uint64_t{0}, planned));
    EXPECT_TRUE(GuardIntact());
}

TEST_F(LoadTest, FilesThatGrewSinceThePlanNeverWriteBeyondTheirSpace) {
    SmallDataSet::WriteFixedTables(Base());
    WriteFile(Base() / HandSetFile(13), BytesOf(std::vector{HandSet(1, 1)}));
    WriteFile(Base() / HandSetFile(15), BytesOf(std::vector{HandSet(2, 1)}));
    PlanAndMakeRegion();
    // After the plan: table 13 grows, and so does CountryName.
    WriteFile(Base() / HandSetFile(13), BytesOf(std::vector{HandSet(1, 1), HandSet(2, 1)}));
    // 15 was planned at 8 bytes from its base copy alone, so this new update of 16 bytes does not
    // fit.
    WriteFile(Update() / HandSetFile(15), BytesOf(std::vector{HandSet(3, 1), HandSet(4, 1)}));
    WriteFile(Base() / "CountryName.dat", Filled(QueryWhereabouts.CountryNameSize + 8, 0x77));

    EXPECT_EQ(LoadTableRegion(), 0) << "a base copy larger than its space fails the load";
    const CQueryWhereabouts& q = QueryWhereabouts;
    // 13 did not fit and holds nothing; 15 keeps its base record.
    EXPECT_EQ(q.HandSetDirectory[0].Size, 0u);
    EXPECT_EQ(q.HandSetDirectory[1].Size, 8u);
    // As 13 holds nothing, 15 starts at 0 rather than at its planned place, 8.
    EXPECT_EQ(At(0, 8), BytesOf(std::vector{HandSet(2, 1)}));
    EXPECT_TRUE(AllZero(8, 16));
    // The range runs to the end of the region, so it also shows that the load stopped at
    // CountryName: the tables placed after it were not written either.
    EXPECT_TRUE(AllZero(Offset(q.CountryNameTable), regionBytes_));
    EXPECT_TRUE(GuardIntact());
}

}  // namespace
}  // namespace whereabouts
