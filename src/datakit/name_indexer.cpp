/*
 * Hands out table positions for names, so that records can hold small integers instead of text.
 * The constructor indexes the provinces, carriers and countries already in the tables; later
 * lookups go through these maps, and each append updates table and map together. Cities and card
 * types have no map and are found by a linear scan of their parent's list.
 */
#include "datakit/name_indexer.h"

namespace whereabouts::datakit {

// The tables are held by reference and must outlive the indexer. A province, carrier or country
// appended to them by other code after this point isn't in the maps.
NameIndexer::NameIndexer(NameTables& tables) : Tables(tables) {
    // The first of equal names wins, as a lookup from the start would find.
    for (std::size_t i = 0; i < tables.Provinces.size(); ++i)
        ProvinceIndex.emplace(tables.Provinces[i].Name, static_cast<int>(i));
    for (std::size_t i = 0; i < tables.Carriers.size(); ++i)
        CarrierIndex.emplace(tables.Carriers[i].Name, static_cast<int>(i));
    for (std::size_t i = 0; i < tables.Countries.size(); ++i)
        CountryIndex.emplace(tables.Countries[i], static_cast<int>(i));
}

int NameIndexer::Province(const std::u16string& name) {
    auto it = ProvinceIndex.find(name);
    if (it != ProvinceIndex.end()) return it->second;
    // The limit is tested only after the lookup, so a full table still answers for names it holds.
    if (Tables.Provinces.size() >= static_cast<std::size_t>(MaxProvinces)) return -1;
    Tables.Provinces.push_back({name, {}});
    int index = static_cast<int>(Tables.Provinces.size()) - 1;
    ProvinceIndex.emplace(name, index);
    return index;
}

static int FindOrAppend(std::vector<std::u16string>& names, const std::u16string& name, int limit) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    if (names.size() >= static_cast<std::size_t>(limit)) return -1;
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
}

// The province must be a valid index, such as one from Province(); its -1 must not be passed on.
int NameIndexer::City(int province, const std::u16string& name) {
    return FindOrAppend(Tables.Provinces[province].Cities, name, CitiesPerProvince);
}

int NameIndexer::Carrier(const std::u16string& name, bool needsEmptyCardType) {
    auto it = CarrierIndex.find(name);
    if (it != CarrierIndex.end()) return it->second;
    if (Tables.Carriers.size() >= static_cast<std::size_t>(MaxCarriers)) return -1;
    CarrierNames carrier{name, {}};
    // Applies to new carriers only; one already present keeps its card types as they are.
    if (needsEmptyCardType) carrier.CardTypes.push_back(u"");
    Tables.Carriers.push_back(std::move(carrier));
    int index = static_cast<int>(Tables.Carriers.size()) - 1;
    CarrierIndex.emplace(name, index);
    return index;
}

int NameIndexer::CardType(int carrier, const std::u16string& name) {
    return FindOrAppend(Tables.Carriers[carrier].CardTypes, name, CardTypesPerCarrier);
}

int NameIndexer::Country(const std::u16string& name) {
    auto it = CountryIndex.find(name);
    if (it != CountryIndex.end()) return it->second;
    Tables.Countries.push_back(name);
    int index = static_cast<int>(Tables.Countries.size()) - 1;
    CountryIndex.emplace(name, index);
    return index;
}

}  // namespace whereabouts::datakit
