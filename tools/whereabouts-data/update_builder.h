// Works out the update folder that brings a base data set up to a file of
// changed and new mobile blocks, for the library's merge: an update record
// replaces the base record of its key, others are added, and the update copy
// of a name table replaces the base copy whole.
#pragma once

#include "data_set_tables.h"
#include "diagnostics.h"
#include "source_lines.h"

namespace whereabouts::datatool {

// base: the files of a data set that passed the check. update receives the
// handset files of the changed and new records only, and ProvinceAndCity.dat
// and CompanyAndCard.dat only when new names were appended to them; every
// index of the base keeps its meaning. False, with every error reported,
// when the changes break a rule or a limit.
bool BuildUpdate(const DataSetFiles& base, const SourceFile& changes, DataSetFiles& update,
                 Diagnostics& diagnostics);

}  // namespace whereabouts::datatool
