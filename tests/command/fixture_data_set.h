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

    // Writes every table into folder, which must exist. False on a write error.
    bool WriteTo(const std::string& folder) const;
};

// The data set the command and the details library are tested on: mobile
// blocks of two prefixes with carriers and card types, area codes with one
// and with two cities, calling codes of one and of two countries, and names
// that JSON must escape.
FixtureDataSet SampleDataSet();

}  // namespace whereabouts::testing
