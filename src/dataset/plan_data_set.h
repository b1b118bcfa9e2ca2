// Sizing the data set: the handset directory and the planned size of every
// table, worked out from the data files without reading their contents.
#pragma once

#include <cstdint>

namespace whereabouts {

// Keys of a handset table run from 0 to 99999; a table, merged or not,
// holds at most one record per key.
constexpr std::int32_t HandSetKeyCount = 100000;
constexpr std::uint32_t MaxHandSetTableBytes = 800000;

// Room the region gives AllFileInfo: its planned size, but never less than
// one whole record, so the record and its counts always lie in the region.
std::uint32_t AllFileInfoRoom(std::uint32_t allFileInfoSize);

// Bytes of the table region for the planned sizes of the query object: the
// seven sizes, AllFileInfo at its room, 100 spare bytes, and the optional
// tables after them (optional_tables.h).
std::uint64_t TableRegionBytes();

// Plans the data set into the one query object: the handset directory from
// both folders and the planned size of each table. Returns the sum of the
// planned sizes, the optional tables' included; 0 when the plan failed (a
// fixed table with no usable copy, nothing to load, or a total too large
// for one section).
std::uint32_t PlanDataSet();

// The same on the active data reading (data_reading.h); clears the
// directory first, so that a plan can be made again on the same reading.
std::uint32_t PlanDataSetFromReading();

// True for exactly "HandSetCode_" + two digits, the first not '0', + ".dat";
// *prefix then holds the two-digit number.
bool IsHandSetFileName(const char16_t* name, std::int32_t* prefix);

}  // namespace whereabouts
