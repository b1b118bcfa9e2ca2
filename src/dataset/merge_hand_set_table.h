// Merging the records of a handset update file into its base table.
#pragma once

#include <cstdint>

#include "query/table_records.h"

namespace whereabouts {

// Merges the update file at updatePath into the baseBytes / 8 base records
// at table, writing the merged records back there in ascending key order,
// one per key, the update's record winning. room is the space reserved for
// the table: nothing is written beyond it. Records whose key lies outside
// 0 to 99999 are dropped.
//
// *count receives the number of valid records at table in every case.
// Without a usable update file, when memory cannot be had, or when the
// merged table would not fit in room, the base records stay untouched and
// *count is their number. Result 1 on success, 0 when the update file could
// not be sized or read, or the merge could not be done.
int MergeHandSetTable(std::uint32_t baseBytes, const char16_t* updatePath,
                      HandSetCodeRecord* table, std::uint32_t room, std::int32_t* count);

// The same with the update file's bytes already read: update null for no
// update file (the base records stay as they are).
int MergeHandSetRecords(std::uint32_t baseBytes, const unsigned char* update,
                        std::uint32_t updateBytes, HandSetCodeRecord* table, std::uint32_t room,
                        std::int32_t* count);

}  // namespace whereabouts
