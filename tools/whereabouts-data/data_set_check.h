// Verifies a binary data set as the library reads it: whole records, sorted
// tables with unique keys, indexes that name entries, names that end in their
// fields, and the limits of the region layout.
#pragma once

#include "data_set_tables.h"
#include "diagnostics.h"

#include <string>

namespace whereabouts::datatool {

// Each problem is an error "FILE: record N: message" (records and entries
// counted from 0) or "FILE: message"; conditions that the library survives
// but that cut answers short are warnings. True when there is no error.
bool CheckDataSet(const DataSetFiles& files, Diagnostics& report);

// The data set as the library reads it from a base folder and an update
// folder: a fixed table's update copy, when not empty, replaces the base
// copy; an update handset table is merged into the base table of its prefix
// (its records replace those of the same key) or stands alone. An update
// folder may hold any of the files, or none. Errors: a fixed table that
// only the update folder holds (processes that attach need the base copy),
// an update handset file of broken records; each named with its folder,
// baseName or updateName.
DataSetFiles CombineWithUpdate(const DataSetFiles& base, const DataSetFiles& update, const std::string& baseName,
                               const std::string& updateName, Diagnostics& report);

}  // namespace whereabouts::datatool
