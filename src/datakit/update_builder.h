// Works out the update folder that brings a base data set up to changed and
// new mobile blocks, for the library's merge: an update record replaces the
// base record of its key, others are added, and the update copy of a name
// table replaces the base copy whole.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "datakit/data_set_tables.h"
#include "datakit/diagnostics.h"
#include "datakit/source_compiler.h"
#include "datakit/source_lines.h"

namespace whereabouts::datakit {

// What the changes did to the blocks that base with the earlier update
// answered, by prefix, and each added or changed block with its old and
// new answer.
struct UpdateOutcome {
    struct Counts {
        std::size_t Added = 0, Changed = 0, Unchanged = 0;
    };
    std::map<int, Counts> ByPrefix;
    // "+ 1990000-1990009 广东省，深圳市 中国电信" and
    // "~ 1380050 北京市 中国移动 → 广东省，深圳市 中国移动", in block order.
    std::vector<std::string> List;
};

// base: the files of a data set that passed the check. previous: an update
// folder made for base whose changes are kept (empty for none), which with
// base passed the check; lines (of the file named file) win over it.
// update receives the handset files of every record that differs from base
// and ProvinceAndCity.dat and CompanyAndCard.dat only when names were
// appended to them, and the other tables of previous as they were; every
// index of the base keeps its meaning. False, with
// every error reported, when the changes break a rule or a limit.
bool BuildUpdate(const DataSetFiles& base, const DataSetFiles& previous, const SourceFile& file,
                 const std::vector<BlockLine>& lines, DataSetFiles& update, UpdateOutcome& outcome,
                 Diagnostics& diagnostics);

// The same for a file in the form of mobile.tsv and no earlier update.
bool BuildUpdate(const DataSetFiles& base, const SourceFile& changes, DataSetFiles& update,
                 Diagnostics& diagnostics);

}  // namespace whereabouts::datakit
