// The descriptor a creator publishes, and what an attacher accepts of it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "dataset/plan_data_set.h"
#include "dataset/region_descriptor.h"
#include "test_folders.h"

namespace whereabouts {
namespace {

using namespace fixture;

class DescriptorTest : public DataFolderTest {
protected:
    // view_ is a member and dies with the fixture, so the global's view pointer is cleared first;
    // otherwise it could outlast the memory.
    void TearDown() override {
        QueryWhereabouts.ViewBase = nullptr;
        DataFolderTest::TearDown();
    }
    // Plans the small data set with a shrinking handset merge and loads it
    // into a view of a section's size.
    int PlanAndLoad() {
        // Key 2 is in both files for prefix 13, so the plan reserves 16 + 8 = 24 bytes while the
        // merge leaves two records, 16 bytes. Planned and loaded sizes thus differ, which the
        // layout test depends on.
        SmallDataSet::WriteFixedTables(Base());
        WriteFile(Base() / HandSetFile(13), BytesOf(std::vector{HandSet(1), HandSet(2)}));
        WriteFile(Update() / HandSetFile(13), BytesOf(std::vector{HandSet(2, 1)}));
        WriteFile(Base() / HandSetFile(15), BytesOf(std::vector{HandSet(5)}));
        // Returns -1 to set a failed plan apart from the load's own results, 0 and 1.
        if (PlanDataSet() == 0) return -1;
        viewSize_ = PlannedSectionBytes();
        // Elements of 64 bits keep the view aligned for the descriptor at its end. The division
        // loses nothing, because the section size is a whole number of pages.
        view_.assign(viewSize_ / 8, 0);
        return LoadAndPublishRegion(view_.data(), viewSize_);
    }
    // Valid after view_ has been filled; on an empty view there is no place for a descriptor.
    RegionDescriptor* Published() { return DescriptorOf(view_.data(), viewSize_); }

    std::size_t viewSize_ = 0;
    std::vector<std::uint64_t> view_;
};

TEST_F(DescriptorTest, ACompletedLoadPublishesTheLoadedLayout) {
    ASSERT_EQ(PlanAndLoad(), 1);
    EXPECT_EQ(viewSize_ % SectionPageBytes, 0u);
    const RegionDescriptor& d = *Published();
    EXPECT_EQ(d.State, RegionComplete);
    EXPECT_TRUE(DescriptorChecksOut(d, viewSize_));
    EXPECT_EQ(d.RegionBytes, TableRegionBytes());
    // The handset space keeps its planned 32 bytes although the loaded tables fill 16 + 8 = 24.
    // The directory sizes tell how much of it holds records.
    EXPECT_EQ(d.HandSetCodeSize, 32u) << "planned: 16 + 8 for 13, 8 for 15";
    ASSERT_EQ(d.HandSetDirectoryCount, 2);
    EXPECT_EQ(d.HandSetDirectory[0].Size, 16u) << "loaded, not planned";
    EXPECT_EQ(d.HandSetDirectory[1].Size, 8u);
    EXPECT_EQ(d.CityCodeSize, QueryWhereabouts.CityCodeSize);
    EXPECT_EQ(QueryWhereabouts.ViewSize, viewSize_);
}

// The plan succeeds and the load then misses a file. The failure must reach the descriptor's
// state, so that a process waiting on it sees a change instead of waiting out its time.
TEST_F(DescriptorTest, AFailedLoadPublishesFailed) {
    SmallDataSet::WriteFixedTables(Base());
    ASSERT_NE(PlanDataSet(), 0u);
    fs::remove(Base() / "ProvinceAndCity.dat");  // gone between plan and load
    viewSize_ = PlannedSectionBytes();
    view_.assign(viewSize_ / 8, 0);
    EXPECT_EQ(LoadAndPublishRegion(view_.data(), viewSize_), 0);
    EXPECT_EQ(Published()->State, RegionFailed);
}

TEST_F(DescriptorTest, AnAttacherRejectsADescriptorThatDoesNotCheckOut) {
    ASSERT_EQ(PlanAndLoad(), 1);
    // A copy, so each case spoils a fresh descriptor and the published one stays as it was.
    const RegionDescriptor good = *Published();
    struct Case {
        const char* What;
        std::function<void(RegionDescriptor&)> Spoil;
        std::size_t ViewSize;  // 0: the real one
    };
    // The rows aim at one check each. Raising CountryNameSize and RegionBytes by the same 8192
    // keeps the sum right and leaves the view bound to reject it. A second directory size of 24 is
    // three whole records, but 16 + 24 = 40 exceeds the 32 bytes of handset space.
    const Case cases[] = {
        {"unchanged", [](RegionDescriptor&) {}, 0},
        {"marker", [](RegionDescriptor& d) { d.Marker ^= 1; }, 0},
        {"descriptor size", [](RegionDescriptor& d) { d.DescriptorBytes = 200; }, 0},
        {"region size that the sizes do not add up to",
         [](RegionDescriptor& d) { d.RegionBytes += 8; }, 0},
        {"a table beyond the view",
         [](RegionDescriptor& d) { d.CountryNameSize += 8192; d.RegionBytes += 8192; }, 0},
        {"a view too small for the region", [](RegionDescriptor&) {}, 4096},
        {"directory count", [](RegionDescriptor& d) { d.HandSetDirectoryCount = 21; }, 0},
        {"negative directory count", [](RegionDescriptor& d) { d.HandSetDirectoryCount = -1; }, 0},
        {"a size that is no whole record",
         [](RegionDescriptor& d) { d.HandSetDirectory[0].Size = 12; }, 0},
        {"loaded tables beyond the handset space",
         [](RegionDescriptor& d) { d.HandSetDirectory[1].Size = 24; }, 0},
        {"a prefix of one digit", [](RegionDescriptor& d) { d.HandSetDirectory[0].Prefix = 5; }, 0},
    };
    for (const Case& c : cases) {
        RegionDescriptor d = good;
        c.Spoil(d);
        // The expectation hangs on this text, so renaming the first case would turn it into one
        // that must be rejected.
        const bool expected = std::string(c.What) == "unchanged";
        EXPECT_EQ(DescriptorChecksOut(d, c.ViewSize ? c.ViewSize : viewSize_), expected) << c.What;
    }
}

TEST(DescriptorPlace, IsTheLastBytesOfAViewThatCanHoldOne) {
    std::vector<std::uint64_t> view(4096 / 8);
    auto* base = reinterpret_cast<unsigned char*>(view.data());
    EXPECT_EQ(reinterpret_cast<unsigned char*>(DescriptorOf(view.data(), 4096)),
              base + 4096 - sizeof(RegionDescriptor));
    EXPECT_EQ(DescriptorOf(view.data(), sizeof(RegionDescriptor) - 8), nullptr);
    // 4095 bytes could hold a descriptor, but one placed at that end would start at a misaligned
    // address, so the answer is null.
    EXPECT_EQ(DescriptorOf(view.data(), 4095), nullptr);
    EXPECT_EQ(DescriptorOf(nullptr, 4096), nullptr);
}

TEST(DescriptorWait, EndsAtTheBoundOrWhenTheStateChanges) {
    // Zero initialization leaves the state at RegionLoading, so the first wait has nothing to end
    // it but its bound of 50 ms.
    RegionDescriptor d{};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForRegionState(&d, 50), RegionLoading);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

    std::thread creator([&d] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // State is a plain integer that the waiter reads at the same time, so it is stored through
        // atomic_ref. Release order makes writes before it visible to a reader that acquires the
        // new state.
        std::atomic_ref<std::uint32_t>(d.State).store(RegionComplete, std::memory_order_release);
    });
    // The bound is far above the 20 ms delay, so a slow machine does not time out. A non-fatal
    // check is needed here: returning before the join would destroy a running thread object and
    // end the program.
    EXPECT_EQ(WaitForRegionState(&d, 10000), RegionComplete);
    creator.join();
}

}  // namespace
}  // namespace whereabouts
