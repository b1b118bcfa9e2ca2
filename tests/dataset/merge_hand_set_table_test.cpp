// Merging a handset update file into its base table in place.
#include <gtest/gtest.h>

#include <optional>

#include "dataset/merge_hand_set_table.h"
#include "fixture_writer.h"

namespace whereabouts {

// Found by argument lookup, so they live beside the record type.
inline bool operator==(const HandSetCodeRecord& a, const HandSetCodeRecord& b) {
    // Compares raw bytes, so the key and the four indexes are checked together, and a padding byte
    // in the record would count as well.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// GoogleTest calls this for a failed comparison. The int casts make byte-sized indexes print as
// numbers instead of characters.
inline void PrintTo(const HandSetCodeRecord& r, std::ostream* os) {
    *os << "{" << r.Key << " " << int(r.ProvinceIndex) << " " << int(r.CityIndex) << " "
        << int(r.CardTypeIndex) << " " << int(r.CarrierIndex) << "}";
}

namespace {

using namespace fixture;

// The key lies far above 99999, the highest key the merge keeps, and the record differs from the
// zero record that fills unused room. A stray write and a stray clear past the room therefore both
// show up.
const HandSetCodeRecord Guard{0x7E7E7E7E, 0x7E, 0x7E, 0x7E, 0x7E};

struct MergeCase {
    const char* What;
    std::vector<HandSetCodeRecord> Base;
    std::uint32_t ExtraBaseBytes;            // odd bytes after the base records
    std::optional<Bytes> Update;             // nullopt: no update file
    std::uint32_t RoomRecords;               // 0: base and update together
    int Result;
    std::vector<HandSetCodeRecord> Expected; // the table afterwards
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

// Lays out the base records as if just read, merges the file over them, then checks the result,
// the count, the merged records, the cleared remainder and the guard.
TEST_P(MergeTest, MergesInPlace) {
    const MergeCase& c = GetParam();
    TempFolder temp;
    const fs::path update = temp.Path() / "HandSetCode_13.dat";
    // An empty Bytes still creates a file of length zero, while nullopt leaves the path missing,
    // so the two stay separate cases.
    if (c.Update) WriteFile(update, *c.Update);
    const std::u16string updatePath = Utf16(update.string());

    std::uint32_t roomRecords = c.RoomRecords;
    // The extra record leaves one spare slot. The first case gets 3 base + 16 / 8 update + 1 = 6
    // records; an update of five bytes adds 5 / 8 = 0.
    if (roomRecords == 0)
        roomRecords = static_cast<std::uint32_t>(
            c.Base.size() + (c.Update ? c.Update->size() / 8 : 0) + 1);
    // The table's room, then a guard that must never be written.
    std::vector<HandSetCodeRecord> table(roomRecords + 4, Guard);
    // The unused room must start as zeros, because the check after the merge takes a nonzero
    // record past the count for a leftover.
    std::fill(table.begin(), table.begin() + roomRecords, HandSetCodeRecord{0, 0, 0, 0, 0});
    std::copy(c.Base.begin(), c.Base.end(), table.begin());
    // Extra bytes raise the size without adding a record: two records and 4 bytes give 20, which
    // must still be read as two.
    const std::uint32_t baseBytes =
        static_cast<std::uint32_t>(c.Base.size() * sizeof(HandSetCodeRecord)) + c.ExtraBaseBytes;

    // Starts at a value that no case expects, so a merge that leaves the count unset fails.
    std::int32_t count = -1;
    EXPECT_EQ(MergeHandSetTable(baseBytes, updatePath.c_str(), table.data(),
                                roomRecords * sizeof(HandSetCodeRecord), &count),
              c.Result);
    // This has to stop the test on a mismatch, since the count bounds the iterator range below and
    // a wrong one could run past the table.
    ASSERT_EQ(count, static_cast<std::int32_t>(c.Expected.size()));
    EXPECT_EQ(std::vector<HandSetCodeRecord>(table.begin(), table.begin() + count), c.Expected);
    // Matters when the merge shrinks the table: base keys 12, 5, 5 become 5, 12, so the third slot
    // must be zero again.
    for (std::uint32_t i = count; i < roomRecords; ++i)
        EXPECT_EQ(table[i], (HandSetCodeRecord{0, 0, 0, 0, 0})) << "record " << i << " left behind";
    for (std::uint32_t i = roomRecords; i < table.size(); ++i) EXPECT_EQ(table[i], Guard);
}

// Names the vector type, so a case can pass a braced list of records.
Bytes Records(const std::vector<HandSetCodeRecord>& records) { return BytesOf(records); }

// A tail below eight bytes never completes a record: one record with 7 more bytes is 15 bytes, and
// 15 / 8 is still 1.
Bytes WithTail(Bytes bytes, std::size_t tail) {
    bytes.resize(bytes.size() + tail, 0xAB);
    return bytes;
}

// A missing or empty update leaves the base in its order, repeats included. A nonempty one, even
// without a whole record, has the base sorted, repeats reduced to the last and keys outside 0 to
// 99999 dropped. In the last case 2 + 3 records exceed a room of 4, so the result is 0 and the
// base stays unsorted.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    ::testing::Values(
        MergeCase{"update replaces one key and adds another",
                  {HandSet(5, 1), HandSet(9, 1), HandSet(12, 1)}, 0,
                  Records({HandSet(9, 2, 3, 4, 5), HandSet(7, 2)}), 0, 1,
                  {HandSet(5, 1), HandSet(7, 2), HandSet(9, 2, 3, 4, 5), HandSet(12, 1)}},
        MergeCase{"no update file leaves the base as read, even unsorted",
                  {HandSet(12), HandSet(5), HandSet(5, 1)}, 0, std::nullopt, 0, 1,
                  {HandSet(12), HandSet(5), HandSet(5, 1)}},
        MergeCase{"an empty update file leaves the base as read",
                  {HandSet(12), HandSet(5)}, 0, Bytes{}, 0, 1, {HandSet(12), HandSet(5)}},
        MergeCase{"an update of five bytes still sorts the base, the last repeat winning",
                  {HandSet(12), HandSet(5, 1), HandSet(5, 2)}, 0, Bytes(5, 0x11), 0, 1,
                  {HandSet(5, 2), HandSet(12)}},
        MergeCase{"no base records: the update alone, sorted",
                  {}, 0, Records({HandSet(300), HandSet(100), HandSet(200)}), 0, 1,
                  {HandSet(100), HandSet(200), HandSet(300)}},
        MergeCase{"the later of two update records for a key is kept",
                  {}, 0, Records({HandSet(42, 1), HandSet(42, 2)}), 0, 1, {HandSet(42, 2)}},
        MergeCase{"the ends of the key range merge like any key",
                  {HandSet(99999, 1)}, 0, Records({HandSet(0, 2), HandSet(99999, 3)}), 0, 1,
                  {HandSet(0, 2), HandSet(99999, 3)}},
        MergeCase{"keys outside the range are dropped, from base and update",
                  {HandSet(-1), HandSet(100000), HandSet(8)}, 0,
                  Records({HandSet(-2147483647 - 1), HandSet(123456), HandSet(3)}), 0, 1,
                  {HandSet(3), HandSet(8)}},
        MergeCase{"odd bytes after the base records and the update records are ignored",
                  {HandSet(2), HandSet(1)}, 4, WithTail(Records({HandSet(3)}), 7), 0, 1,
                  {HandSet(1), HandSet(2), HandSet(3)}},
        MergeCase{"a merged table larger than its room keeps the base records",
                  {HandSet(9), HandSet(4)}, 0,
                  Records({HandSet(1), HandSet(2), HandSet(3)}), 4, 0,
                  {HandSet(9), HandSet(4)}}));

// 804 bytes are 100 whole records and 4 bytes over, so the 101st record in the table must not be
// counted although it holds data.
TEST(MergeBaseCount, IsBaseBytesDividedByEightWithoutAnUpdate) {
    std::vector<HandSetCodeRecord> table(101, HandSetCodeRecord{1, 0, 0, 0, 0});
    std::int32_t count = -1;
    EXPECT_EQ(MergeHandSetTable(804, u"/nonexistent/HandSetCode_13.dat", table.data(),
                                808, &count),
              1);
    EXPECT_EQ(count, 100);
}

TEST(MergeUpdateFile, AFolderOfThatNameCountsAsMissing) {
    TempFolder temp;
    fs::create_directories(temp.Path() / "HandSetCode_13.dat");
    const std::u16string path = Utf16((temp.Path() / "HandSetCode_13.dat").string());
    std::vector<HandSetCodeRecord> table = {HandSet(9), HandSet(4)};
    std::int32_t count = -1;
    // The room is exactly the two base records. A result of 1 with key 9 still first shows that
    // the folder did not start a merge, which would have sorted 4 to the front.
    EXPECT_EQ(MergeHandSetTable(16, path.c_str(), table.data(), 16, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(table[0].Key, 9);
}

}  // namespace
}  // namespace whereabouts
