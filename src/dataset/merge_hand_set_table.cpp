#include "dataset/merge_hand_set_table.h"

#include <cstring>
#include <memory>
#include <new>

#include "dataset/plan_data_set.h"
#include "platform/platform.h"

namespace whereabouts {
namespace {

// An empty slot of the working table: a key no record placed there can have.
constexpr std::int32_t EmptySlot = -1;

bool InKeyRange(std::int32_t key) { return key >= 0 && key < HandSetKeyCount; }

// Reads the records of the update file; false when it cannot be sized or
// read. An absent or empty file gives true with no bytes.
bool ReadUpdateRecords(const char16_t* updatePath, std::unique_ptr<unsigned char[]>* bytes,
                       std::uint32_t* byteCount, bool* present, bool* allocated) {
    *byteCount = 0;
    *present = false;
    *allocated = true;
    const platform::FileHandle file = platform::OpenFileForReading(updatePath);
    if (file == platform::InvalidFile) return true;
    std::uint32_t size = 0;
    if (!platform::SizeOfFile(file, &size)) {
        platform::CloseFile(file);
        return false;
    }
    if (size == 0) {
        platform::CloseFile(file);
        return true;
    }
    bytes->reset(new (std::nothrow) unsigned char[size]);
    if (*bytes == nullptr) {
        platform::CloseFile(file);
        *allocated = false;
        return true;
    }
    std::uint32_t done = 0;
    const bool read = platform::ReadFromFile(file, bytes->get(), size, &done);
    platform::CloseFile(file);
    if (!read) return false;
    *byteCount = done;
    *present = true;
    return true;
}

void Place(HandSetCodeRecord* slots, const HandSetCodeRecord& record) {
    if (InKeyRange(record.Key)) slots[record.Key] = record;
}

}  // namespace

int MergeHandSetTable(std::uint32_t baseBytes, const char16_t* updatePath,
                      HandSetCodeRecord* table, std::uint32_t room, std::int32_t* count) {
    // 1. The base records, never more than the table's room holds.
    std::uint32_t baseCount = baseBytes / sizeof(HandSetCodeRecord);
    const std::uint32_t roomCount = room / sizeof(HandSetCodeRecord);
    if (baseCount > roomCount) baseCount = roomCount;
    *count = static_cast<std::int32_t>(baseCount);

    // 2 to 5. The update file; without one the base records stay as read.
    std::unique_ptr<unsigned char[]> update;
    std::uint32_t updateBytes = 0;
    bool present = false, allocated = true;
    if (!ReadUpdateRecords(updatePath, &update, &updateBytes, &present, &allocated)) return 0;
    if (!allocated) return 0;
    return MergeHandSetRecords(baseBytes, present ? update.get() : nullptr, updateBytes, table,
                               room, count);
}

int MergeHandSetRecords(std::uint32_t baseBytes, const unsigned char* update,
                        std::uint32_t updateBytes, HandSetCodeRecord* table, std::uint32_t room,
                        std::int32_t* count) {
    std::uint32_t baseCount = baseBytes / sizeof(HandSetCodeRecord);
    const std::uint32_t roomCount = room / sizeof(HandSetCodeRecord);
    if (baseCount > roomCount) baseCount = roomCount;
    *count = static_cast<std::int32_t>(baseCount);
    if (update == nullptr) return 1;
    const std::uint32_t updateCount = updateBytes / sizeof(HandSetCodeRecord);

    // 6. The working table, every slot empty.
    std::unique_ptr<HandSetCodeRecord[]> slots(new (std::nothrow)
                                                   HandSetCodeRecord[HandSetKeyCount]);
    if (slots == nullptr) return 0;
    for (std::int32_t k = 0; k < HandSetKeyCount; ++k) slots[k] = HandSetCodeRecord{EmptySlot, 0, 0, 0, 0};

    // 7, 8. Base records, then update records, each by its key; a later
    // record replaces an earlier one.
    for (std::uint32_t i = 0; i < baseCount; ++i) Place(slots.get(), table[i]);
    for (std::uint32_t i = 0; i < updateCount; ++i) {
        HandSetCodeRecord record;
        std::memcpy(&record, update + i * sizeof(HandSetCodeRecord), sizeof record);
        Place(slots.get(), record);
    }

    // The merged table must fit the room planned for it; if the files have
    // grown since the plan, the base records are kept instead.
    std::uint32_t merged = 0;
    for (std::int32_t k = 0; k < HandSetKeyCount; ++k)
        if (slots[k].Key != EmptySlot) ++merged;
    if (merged > roomCount) return 0;

    // 9, 10. The occupied slots in ascending key order.
    std::uint32_t n = 0;
    for (std::int32_t k = 0; k < HandSetKeyCount; ++k)
        if (slots[k].Key != EmptySlot) table[n++] = slots[k];
    // Base records beyond the merged table belong to no table any more.
    if (n < baseCount) std::memset(table + n, 0, (baseCount - n) * sizeof(HandSetCodeRecord));
    *count = static_cast<std::int32_t>(n);
    return 1;
}

}  // namespace whereabouts
