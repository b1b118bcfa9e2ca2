// The optional source files beside mobile.tsv and the other three: the
// English names of the names (english.tsv), the time zones of number
// prefixes (timezones.tsv) and the kinds of numbers without a place
// (numberkinds.tsv). Each compiles into tables of its own and is written
// back from them.
#pragma once

#include "datakit/data_set_tables.h"
#include "datakit/diagnostics.h"
#include "datakit/source_lines.h"

namespace whereabouts::datakit {

// english.tsv: lines "province NAME ENGLISH", "city NAME ENGLISH" (a city of
// the province line above), "carrier NAME ENGLISH", "country NAME ENGLISH".
// NAME is a name of the tables; an empty or absent ENGLISH says that there
// is none. Fills english index for index with names.
void CompileEnglish(const SourceFile& file, const NameTables& names, EnglishNameTables& english,
                    Diagnostics& diagnostics);

// timezones.tsv: lines "PREFIX ZONE..." (at least one zone). Zone names are
// numbered in their sorted order, so that the same source gives the same
// tables whatever the order of its lines.
void CompileTimeZones(const SourceFile& file, TimeZoneTables& zones, Diagnostics& diagnostics);

// numberkinds.tsv: lines "PREFIX LENGTH KIND [COST]".
void CompileNumberKinds(const SourceFile& file, std::vector<NumberKindRecord>& kinds, Diagnostics& diagnostics);

// The three files, for the optional tables that tables has.
void DumpOptionalSources(const DataSetTables& tables, DataSetFiles& files);

// Whether a source can express the optional tables, which passed the check;
// false with each problem reported.
bool OptionalSourcesCanExpress(const DataSetTables& tables, Diagnostics& report);

}  // namespace whereabouts::datakit
