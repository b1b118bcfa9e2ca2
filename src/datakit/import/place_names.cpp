/*
 * Cuts a geocoder description into a province-level name and its cities with the help of the
 * loaded tables. The name found at the start is removed, and the rest is split at each separator
 * and fitted to the city width. When it returns false, place may be partly filled.
 */
#include "datakit/import/place_names.h"

namespace whereabouts::datakit::importer {

namespace {
const std::string CitySeparator = "、";
}

bool SplitPlace(const std::string& description, ImportTables& tables, Place& place,
                std::string& error) {
    place = Place{};
    const ProvinceName* province = tables.ProvinceOf(description);
    if (!province) {
        // The geocoder writes a municipality without its "市" in a few places.
        province = tables.MunicipalityByBareName(description);
        if (!province) {
            error = "\"" + description + "\" begins with no province-level name of provinces.tsv";
            return false;
        }
        // The full name is stored, so "天津" and "天津市" end up as the same place.
        place.Province = province->Name;
        place.Cities.push_back(province->Name);
        place.BareMunicipality = true;
        return true;
    }
    place.Province = province->Name;
    std::string rest = description.substr(province->Name.size());
    if (rest.empty()) {
        place.Cities.push_back(province->Name);
        return true;
    }
    size_t start = 0;
    while (true) {
        size_t end = rest.find(CitySeparator, start);
        std::string city = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (city.empty()) {
            error = "\"" + description + "\" has an empty city name";
            return false;
        }
        std::string fitted;
        if (!tables.Fit(city, CityUnits, "city", fitted, error)) return false;
        place.Cities.push_back(fitted);
        if (end == std::string::npos) break;
        // Positions are in bytes and the separator takes three: in "沈阳市、铁岭市" it is found at 9 and
        // the next city starts at 12. A separator at the end leaves an empty city, which is an
        // error.
        start = end + CitySeparator.size();
    }
    return true;
}

}  // namespace whereabouts::datakit::importer
