// Compiles the source text of a data set into its tables, enforcing every
// limit of the data model. The mobile-block steps are shared with updates.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "datakit/data_set_tables.h"
#include "datakit/diagnostics.h"
#include "datakit/name_indexer.h"
#include "datakit/source_lines.h"

namespace whereabouts::datakit {

struct SourceSet {
    SourceFile Mobile;        // mobile.tsv
    SourceFile AreaCodes;     // areacodes.tsv
    SourceFile CallingCodes;  // callingcodes.tsv
    bool HasNames = false;    // names.tsv is optional
    SourceFile Names;
    // The optional tables' sources.
    bool HasEnglish = false;
    SourceFile English;       // english.tsv
    bool HasTimeZones = false;
    SourceFile TimeZones;     // timezones.tsv
    bool HasNumberKinds = false;
    SourceFile NumberKinds;   // numberkinds.tsv
};

// Tables from the source; false, with every error reported, when the source
// breaks a rule or a limit.
bool CompileSource(const SourceSet& source, DataSetTables& tables, Diagnostics& diagnostics);

// One line of a mobile-block file, checked field by field.
struct BlockLine {
    int Line;
    int Prefix;    // 10 to 99
    int FirstKey;  // 0 to 99999
    int LastKey;   // FirstKey to 99999
    std::u16string Province, City, Carrier, CardType;
    // English names given with the block (the optional columns of a CSV
    // file of changes); empty when not given.
    std::u16string ProvinceEn, CityEn, CarrierEn;
};

std::vector<BlockLine> ParseBlockLines(const SourceFile& file, Diagnostics& diagnostics);

// A seven-digit block field of a reachable prefix: its prefix and key, or
// false, reported as an error of file at line. label names the field.
bool ParseBlock(const std::string& field, const char* label, const SourceFile& file, int line,
                Diagnostics& diagnostics, int& prefix, int& key);

// Every key of a prefix: the record given for it and the line that gave it.
struct BlockSlot {
    bool Used = false;
    HandSetCodeRecord Record{};
    int Line = 0;
};
using BlockSlots = std::map<int, std::vector<BlockSlot>>;

// Gives each line its name indexes and puts its blocks into slots. prefixes
// holds the prefixes already present and receives the new ones (at most 20).
void PlaceBlocks(const SourceFile& file, const std::vector<BlockLine>& lines, NameIndexer& indexer,
                 std::set<int>& prefixes, BlockSlots& slots, Diagnostics& diagnostics);

}  // namespace whereabouts::datakit
