// The Chinese mobile number blocks that the geocoder places, as ranges of
// seven-digit blocks with the same province, city and carrier.
#pragma once

#include <string>
#include <vector>

#include "datakit/import/english_names.h"
#include "datakit/import/geocoder_source.h"
#include "datakit/import/import_tables.h"

namespace whereabouts::datakit::importer {

struct MobileRange {
    int First;   // seven-digit block
    int Last;    // same prefix, at or after First
    std::string Province, City, Carrier;
};

struct MobileImport {
    std::vector<MobileRange> Ranges;
    int Blocks = 0;
    int BareMunicipalityBlocks = 0;   // "天津" written for "天津市"
};

// Asks the geocoder about every block 1100000 to 1999999. A block counts
// when its numbers are valid and the geocoder names a place in China (not
// only the country). False, with a message, when a block's place cannot be
// split, a name does not fit, no carrier covers the block, or the geocoder
// describes two numbers of one block differently. The English names of
// the places go into english.
bool ImportMobileBlocks(const GeocoderSource& source, ImportTables& tables, MobileImport& result,
                        EnglishNames& english, std::string& error);

}  // namespace whereabouts::datakit::importer
