// Writes a small binary data set, record by record, into a TelCodeData
// folder, so that the command can be run against known answers.
#pragma once

#include <string>
#include <vector>

#include "query/table_records.h"

namespace whereabouts::testing {

struct FixtureDataSet {
    struct Province {
        std::u16string Name;
        std::vector<std::u16string> Cities;
    };
    struct Block {
        int Prefix;  // two digits
        int Key;     // five digits
        int Province;
        int City;
        int Carrier = 0;
        int CardType = 0;
    };
    struct Carrier {
        std::u16string Name;
        std::vector<std::u16string> CardTypes;
    };
    struct AreaCode {
        int Code;  // without the trunk 0
        int Province;
        int City;
    };
    struct CallingCode {
        unsigned Code;
        unsigned Country;
    };

    std::vector<Province> Provinces;
    std::vector<std::u16string> Countries;
    std::vector<Block> Blocks;       // in key order within a prefix
    std::vector<AreaCode> AreaCodes;  // in code order
    std::vector<CallingCode> CallingCodes;  // in code order
    std::vector<Carrier> Carriers = {{u"Carrier", {}}};

    // The optional tables, written when WithEnglish, or when not empty: the
    // English names index for index with the names above (missing or empty
    // ones have none), the zones of prefixes (in prefix order) and the kinds
    // of number (in key order).
    bool WithEnglish = false;
    std::vector<Province> ProvincesEn;
    std::vector<std::u16string> CarriersEn, CountriesEn;
    struct TimeZones {
        unsigned Prefix;
        std::vector<std::u16string> Zones;
    };
    std::vector<TimeZones> Zones;
    std::vector<NumberKindRecord> Kinds;

    // Writes every table into folder, which must exist. False on a write error.
    bool WriteTo(const std::string& folder) const;
};

// The data set the command and the details library are tested on: mobile
// blocks of two prefixes with carriers and card types, area codes with one
// and with two cities, calling codes of one and of two countries, and names
// that JSON must escape.
FixtureDataSet SampleDataSet();

// The sample with optional tables: English names for some of its names
// (佛山市, 𠀋城 and 加拿大 have none), the zones of a few prefixes (one with
// 50 zones) and kinds of numbers without a place.
FixtureDataSet SampleDataSetWithExtras();

}  // namespace whereabouts::testing
