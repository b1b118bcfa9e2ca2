#include "datakit/import/area_codes.h"

#include <algorithm>

#include "datakit/import/place_names.h"

namespace whereabouts::datakit::importer {

namespace {
constexpr int ChinaCallingCode = 86;
const std::string CountryOnly = "中国";

// Subscriber numbers tried after a code: the lengths in use are 7 and 8
// digits, and a code's numbers do not all start with the same digit.
const char* const Subscribers[] = {"23456789", "2345678", "62345678", "6234567", "12345678"};
}  // namespace

bool ImportAreaCodes(const GeocoderSource& source, ImportTables& tables,
                     std::vector<AreaCode>& codes, int& repeatedCities, EnglishNames& english,
                     std::string& error) {
    codes.clear();
    repeatedCities = 0;
    std::vector<int> candidates{10};
    for (int code = 20; code <= 29; ++code) candidates.push_back(code);
    for (int code = 300; code <= 999; ++code) candidates.push_back(code);

    for (int code : candidates) {
        std::string description, inEnglish;
        for (const char* subscriber : Subscribers) {
            const std::string number = std::to_string(code) + subscriber;
            const std::string found = source.Describe(ChinaCallingCode, number);
            if (found.empty()) continue;   // not a valid number of this code
            if (description.empty()) {
                description = found;
                inEnglish = source.DescribeInEnglish(ChinaCallingCode, number);
            } else if (found != description) {
                error = "area code 0" + std::to_string(code) + ": described as \"" + description +
                        "\" and as \"" + found + "\"";
                return false;
            }
        }
        // Service codes such as 400 are valid but placed only in the country.
        if (description.empty() || description == CountryOnly) continue;

        Place place;
        if (!SplitPlace(description, tables, place, error)) {
            error = "area code 0" + std::to_string(code) + ": " + error;
            return false;
        }
        english.AddAreaPlace(code, place, inEnglish);
        // A city named twice for one code (the geocoder has "襄樊市、襄樊市")
        // is one city of the answer: the first naming is kept.
        AreaCode entry{code, place.Province, {}};
        for (const std::string& city : place.Cities) {
            if (std::find(entry.Cities.begin(), entry.Cities.end(), city) == entry.Cities.end()) {
                entry.Cities.push_back(city);
            } else {
                ++repeatedCities;
            }
        }
        codes.push_back(std::move(entry));
    }
    return true;
}

}  // namespace whereabouts::datakit::importer
