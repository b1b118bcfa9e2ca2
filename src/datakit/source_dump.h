// Writes the tables of a data set back as source text.
#pragma once

#include "datakit/data_set_tables.h"
#include "datakit/diagnostics.h"

namespace whereabouts::datakit {

// mobile.tsv (consecutive blocks with the same data collapsed into ranges),
// areacodes.tsv and callingcodes.tsv in table order, and names.tsv, which
// declares every name table in index order so that a build of the source
// gives back the same indexes and so the same files. The tables must have
// passed the check.
DataSetFiles DumpSource(const DataSetTables& tables);

// Whether the source can express the tables, which passed the check: names
// that a build refuses (an empty province, carrier or country name, a name
// that begins or ends with a blank, a name given twice in its table) and a
// city or country listed twice for one code cannot be written. False with
// each such problem reported.
bool SourceCanExpress(const DataSetTables& tables, Diagnostics& report);

}  // namespace whereabouts::datakit
