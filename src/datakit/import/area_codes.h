// The Chinese landline area codes that the geocoder places: 10, 20 to 29 and
// the three-digit codes 300 to 999 (all written after the trunk 0).
#pragma once

#include <string>
#include <vector>

#include "datakit/import/english_names.h"
#include "datakit/import/geocoder_source.h"
#include "datakit/import/import_tables.h"

namespace whereabouts::datakit::importer {

struct AreaCode {
    int Code;                          // without the trunk 0
    std::string Province;
    std::vector<std::string> Cities;   // in the geocoder's order
};

// repeatedCities counts the cities that a description named twice for one
// code, kept once. False, with a message, when a description cannot be split or a name does
// not fit, or when two valid numbers of one code are described differently.
// The English names of the places go into english.
bool ImportAreaCodes(const GeocoderSource& source, ImportTables& tables,
                     std::vector<AreaCode>& codes, int& repeatedCities, EnglishNames& english,
                     std::string& error);

}  // namespace whereabouts::datakit::importer
