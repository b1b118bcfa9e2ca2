// Verifies a binary data set as the library reads it: whole records, sorted
// tables with unique keys, indexes that name entries, names that end in their
// fields, and the limits of the region layout.
#pragma once

#include "data_set_tables.h"
#include "diagnostics.h"

namespace whereabouts::datatool {

// Each problem is an error "FILE: record N: message" (records and entries
// counted from 0) or "FILE: message"; conditions that the library survives
// but that cut answers short are warnings. True when there is no error.
bool CheckDataSet(const DataSetFiles& files, Diagnostics& report);

}  // namespace whereabouts::datatool
