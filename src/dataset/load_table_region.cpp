#include "dataset/load_table_region.h"

#include <cstring>
#include <memory>
#include <new>

#include "dataset/data_files.h"
#include "dataset/data_reading.h"
#include "dataset/data_set_retry.h"
#include "dataset/merge_hand_set_table.h"
#include "dataset/optional_tables.h"
#include "dataset/plan_data_set.h"
#include "query/query_object.h"

namespace whereabouts {
namespace {

// Reads a fixed table's update copy, or its base copy, into its place.
// room is its planned size. 0 when neither copy can be read.
int LoadFixedTable(int baseIndex, unsigned char* place, std::uint32_t room) {
    std::uint32_t size = 0;
    if (ReadReadingFile(UpdateFolderKind, baseIndex, 0, place, room, &size) && size != 0) return 1;
    // A failed read may have left part of the update copy behind.
    std::memset(place, 0, room);
    return ReadReadingFile(BaseFolderKind, baseIndex, 0, place, room, &size);
}

// Merges the update file of prefix, if the reading has one, into the base
// records at table. *count as MergeHandSetRecords gives it.
void MergeUpdateOf(std::int32_t prefix, std::uint32_t baseBytes, HandSetCodeRecord* table,
                   std::uint32_t room, std::int32_t* count) {
    const TableFile* file = ReadingFile(UpdateFolderKind, HandSetCodeFile, prefix);
    std::unique_ptr<unsigned char[]> update;
    std::uint32_t updateBytes = 0;
    bool present = false;
    if (file != nullptr && file->Listed && !file->Unreadable && file->Size != 0) {
        update.reset(new (std::nothrow) unsigned char[file->Size]);
        present = update != nullptr &&
                  ReadReadingFile(UpdateFolderKind, HandSetCodeFile, prefix, update.get(),
                                  file->Size, &updateBytes) == 1;
        if (update == nullptr) MarkReadingFileUnreadable(UpdateFolderKind, HandSetCodeFile, prefix);
    }
    // An update that could not be merged leaves the base records alone: the
    // region then holds what it would without that file, and its
    // fingerprint must say so.
    if (!MergeHandSetRecords(baseBytes, present ? update.get() : nullptr, updateBytes, table, room,
                             count) &&
        present)
        MarkReadingFileUnreadable(UpdateFolderKind, HandSetCodeFile, prefix);
}

template <typename T>
void SetStart(const T*& field, const unsigned char* place) {
    field = reinterpret_cast<const T*>(place);
}

// Sets the table's start to position, loads it there and moves position on
// by the table's planned size.
template <typename T>
int LoadFixedTableAt(const T*& start, int baseIndex, std::uint32_t plannedSize,
                     unsigned char*& position) {
    SetStart(start, position);
    if (!LoadFixedTable(baseIndex, position, plannedSize)) return 0;
    position += NextTableStart(std::uint64_t{0}, plannedSize);
    LoadStepHook();
    return 1;
}

}  // namespace

int LoadTableRegion() {
    if (OpeningQueryObject().ViewBase == nullptr) return 0;
    // Loaded from a reading of both folders: the active one, or one of its
    // own.
    const bool own = !DataReadingActive();
    if (own && !BeginDataReading(platform::MonotonicMilliseconds() + BusyFileWaitMilliseconds))
        return 0;
    const int loaded = LoadTableRegionFromReading();
    if (own) EndDataReading();
    return loaded;
}

int LoadTableRegionFromReading() {
    CQueryWhereabouts& q = OpeningQueryObject();

    // 1.
    if (q.ViewBase == nullptr) return 0;
    auto* const region = static_cast<unsigned char*>(q.ViewBase);

    // 2. Handset tables, back to back by their loaded sizes.
    SetStart(q.HandSetCodeTables, region);
    unsigned char* cursor = region;
    for (int i = 0; i < q.HandSetDirectoryCount; ++i) {
        HandSetDirectoryEntry& entry = q.HandSetDirectory[i];
        const std::uint32_t room = entry.Size;
        std::uint32_t baseBytes = 0;
        if (!ReadReadingFile(BaseFolderKind, HandSetCodeFile, entry.Prefix, cursor, room,
                             &baseBytes)) {
            baseBytes = 0;
            std::memset(cursor, 0, room);  // whatever a failed read left
        }
        std::int32_t n = 0;
        MergeUpdateOf(entry.Prefix, baseBytes, reinterpret_cast<HandSetCodeRecord*>(cursor), room,
                      &n);
        entry.Size = static_cast<std::uint32_t>(n) * sizeof(HandSetCodeRecord);
        // A base table whose size is no multiple of 8 leaves its odd bytes
        // behind; they belong to no table.
        if (baseBytes > entry.Size) std::memset(cursor + entry.Size, 0, baseBytes - entry.Size);
        cursor += entry.Size;
        LoadStepHook();
    }

    // 3. The five fixed tables, placed by the planned sizes.
    unsigned char* position = region + NextTableStart(std::uint64_t{0}, q.HandSetCodeSize);
    if (!LoadFixedTableAt(q.CompanyAndCardTable, CompanyAndCardFile, q.CompanyAndCardSize,
                          position) ||
        !LoadFixedTableAt(q.CountryCodeTable, CountryCodeFile, q.CountryCodeSize, position) ||
        !LoadFixedTableAt(q.CountryNameTable, CountryNameFile, q.CountryNameSize, position) ||
        !LoadFixedTableAt(q.CityCodeTable, CityCodeFile, q.CityCodeSize, position) ||
        !LoadFixedTableAt(q.ProvinceAndCityTable, ProvinceAndCityFile, q.ProvinceAndCitySize,
                          position))
        return 0;

    // 4. AllFileInfo: the base copy must be readable even when the update
    // copy is used. Its place always holds a whole record.
    AllFileInfoRecord base;
    std::memset(&base, 0, sizeof base);
    std::uint32_t size = 0;
    if (!ReadReadingFile(BaseFolderKind, AllFileInfoFile, 0, &base, sizeof base, &size)) return 0;
    SetStart(q.AllFileInfoTable, position);
    const std::uint32_t room = AllFileInfoRoom(q.AllFileInfoSize);
    size = 0;
    if (!ReadReadingFile(UpdateFolderKind, AllFileInfoFile, 0, position, room, &size) ||
        size == 0) {
        std::memset(position, 0, room);
        std::memcpy(position, &base, sizeof base);
    }
    auto* record = reinterpret_cast<AllFileInfoRecord*>(position);
    record->CityCodeCount = static_cast<std::uint16_t>((q.CityCodeSize & 0xFFFF) >> 2);
    record->CountryCodeCount = static_cast<std::uint16_t>((q.CountryCodeSize & 0xFFFF) >> 3);
    LoadStepHook();

    // The optional tables after it; one that cannot be read answers nothing.
    LoadOptionalTablesFromReading();

    // 5.
    return 1;
}

}  // namespace whereabouts
