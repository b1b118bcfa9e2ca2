// International calling codes with the Chinese names of the regions that use
// them. Where regions share a code, the national prefixes that the metadata
// gives to fewer of them become codes of their own (at most six digits in
// all), so that the longest matching code names the region of a number.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "datakit/import/english_names.h"
#include "datakit/import/geocoder_source.h"
#include "datakit/import/import_tables.h"

namespace whereabouts::datakit::importer {

constexpr int MaxCallingCodeDigits = 6;

struct CallingCode {
    std::string Code;                      // digits, without "+"
    std::vector<std::string> Countries;    // fitted names, the main region first
};

struct CallingCodeImport {
    std::vector<CallingCode> Codes;        // sorted by code
    int PlainCodes = 0;                    // calling codes of the metadata
    int SharedCodes = 0;                   // of them, used by more than one region
    int PrefixCodes = 0;                   // longer codes made from national prefixes
    std::set<std::string> Countries;       // distinct names
    std::vector<int> SkippedGlobalCodes;   // non-geographic services: no region to name
};

// The English names of the regions go into english.
bool ImportCallingCodes(const GeocoderSource& source, ImportTables& tables,
                        CallingCodeImport& result, EnglishNames& english, std::string& error);

}  // namespace whereabouts::datakit::importer
