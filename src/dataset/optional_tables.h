// The optional tables of a data set: the English names, the time zones by
// number prefix and the kinds of number. Each is planned, loaded and placed
// like the seven tables, after AllFileInfo, but a data set may lack any of
// them: a table that neither folder holds gets a planned size of 0 and no
// start, and one that cannot be read is left zero-filled in its place,
// where it answers nothing. GetWhereabouts never reads them.
#pragma once

#include <cstdint>

namespace whereabouts {

// The planned size of each optional table in the query object, by
// DataFileIndex from FirstOptionalFile.
std::uint32_t& OptionalTableSize(int index);

// Plans the optional tables from the active data reading: each its update
// copy when that is listed, readable and not empty, else its base copy,
// else nothing. Returns their total size.
std::uint64_t PlanOptionalTablesFromReading();

// The folder (BaseFolderKind, UpdateFolderKind) whose copy of an optional
// table a load of the active reading takes, or -1 for none: the update copy
// when it is listed, readable and not empty, else the base copy.
int OptionalTableFolder(int index);

// Bytes the optional tables of these planned sizes take in the region from
// where they begin, each placed by NextTableStart after the one before; 0
// when there are none.
std::uint64_t OptionalTablesBytesFor(const std::uint32_t (&sizes)[6]);
// The same for the query object's planned sizes.
std::uint64_t OptionalTablesBytes();

// Where the optional tables begin: just after AllFileInfo.
std::uint64_t OptionalTablesOffset();

// Reads the optional tables from the active reading into a writable,
// zero-filled view at ViewBase and sets their starts.
void LoadOptionalTablesFromReading();

// Sets the starts of the optional tables in a view laid out by the query
// object's planned sizes; null for a table of size 0.
void PlaceOptionalTables();

}  // namespace whereabouts
