// Writes the tables of a data set back as source text.
#pragma once

#include "data_set_tables.h"

namespace whereabouts::datatool {

// mobile.tsv (consecutive blocks with the same data collapsed into ranges),
// areacodes.tsv and callingcodes.tsv in table order, and names.tsv, which
// declares every name table in index order so that a build of the source
// gives back the same indexes and so the same files. The tables must have
// passed the check.
DataSetFiles DumpSource(const DataSetTables& tables);

}  // namespace whereabouts::datatool
