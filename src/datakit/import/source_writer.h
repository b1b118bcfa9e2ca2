// Writes the source files of the data set that come from libphonenumber's
// C++ library (mobile.tsv, areacodes.tsv, callingcodes.tsv, english.tsv)
// and its information file, with a header that names their source and its
// licence.
#pragma once

#include <string>

#include "datakit/import/area_codes.h"
#include "datakit/import/calling_codes.h"
#include "datakit/import/english_names.h"
#include "datakit/import/mobile_blocks.h"

namespace whereabouts::datakit::importer {

struct ImportResult {
    MobileImport Mobile;
    std::vector<AreaCode> AreaCodes;
    int RepeatedAreaCities = 0;
    CallingCodeImport CallingCodes;
    EnglishNames English;
    // "python3-phonenumbers 8.12.57-4": where the time zones, the number
    // kinds and the English carrier names came from.
    std::string PythonSource;
};

// Writes each file next to its place under a temporary name and renames it
// into place, so a reader never sees half a file. False, with a message, on
// any write error; files already renamed stay.
bool WriteSourceFiles(const std::string& dir, const ImportResult& result, std::string& error);

}  // namespace whereabouts::datakit::importer
