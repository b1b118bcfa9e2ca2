// Finds the index of a name in the name tables, appending the name when it
// is new. Existing entries never move, so indexes already handed out (by an
// earlier line, a names file or a base data set) stay valid.
#pragma once

#include <map>
#include <string>

#include "datakit/data_set_tables.h"

namespace whereabouts::datakit {

class NameIndexer {
public:
    explicit NameIndexer(NameTables& tables);

    // Each returns the index of the name, or -1 when it is new and its table
    // is full (256 provinces or carriers, 40 cities, 120 card types).
    int Province(const std::u16string& name);
    int City(int province, const std::u16string& name);
    // A new carrier whose blocks include some without a card type gets the
    // empty card type as index 0.
    int Carrier(const std::u16string& name, bool needsEmptyCardType);
    // The empty name is a card type too: it takes the first empty slot in use,
    // or a new slot.
    int CardType(int carrier, const std::u16string& name);
    int Country(const std::u16string& name);

private:
    NameTables& Tables;
    std::map<std::u16string, int> ProvinceIndex, CarrierIndex, CountryIndex;
};

}  // namespace whereabouts::datakit
