/*
 * Counts what an import result would need in the data model and compares the counts with fixed
 * limits. One pass over the mobile ranges, area codes and calling codes gathers all the numbers
 * before the first check, so the caller has the three counts even after a failure. The checks then
 * run in a fixed order, and the first one broken sets the message.
 */
#include "datakit/import/import_limits.h"

#include <map>
#include <set>

namespace whereabouts::datakit::importer {
namespace {

// Limits of the data model that the imported data must keep.
constexpr size_t MaxProvinces = 256;
// The messages below spell out these limits as text, so a changed value needs its message changed
// too.
constexpr size_t MaxCitiesPerProvince = 40;
constexpr size_t MaxHandSetTables = 20;
constexpr size_t MaxAreaCodeRecords = 16383;
constexpr size_t MaxCallingCodeRecords = 8191;

}  // namespace

bool CheckLimits(const ImportResult& result, size_t& provinces, size_t& areaRecords,
                 size_t& callingRecords, std::string& error) {
    // Provinces and their cities in order of first appearance, as the data
    // set derives them: mobile blocks first, then area codes.
    std::map<std::string, std::set<std::string>> cities;
    std::set<int> prefixes;
    for (const MobileRange& r : result.Mobile.Ranges) {
        cities[r.Province].insert(r.City);
        // The first two digits of a seven-digit block: 1380000 / 100000 is 13. Looking at First is
        // enough because a range stays within one prefix.
        prefixes.insert(r.First / 100000);
    }
    areaRecords = 0;
    for (const AreaCode& code : result.AreaCodes) {
        for (const std::string& city : code.Cities) cities[code.Province].insert(city);
        // Records count each listed city, while the sets above hold a name once per province,
        // however many codes or ranges repeat it.
        areaRecords += code.Cities.size();
    }
    callingRecords = 0;
    for (const CallingCode& code : result.CallingCodes.Codes) callingRecords += code.Countries.size();
    provinces = cities.size();

    if (provinces > MaxProvinces) {
        error = std::to_string(provinces) + " provinces, more than 256";
        return false;
    }
    for (const auto& [province, names] : cities) {
        if (names.size() > MaxCitiesPerProvince) {
            error = province + " has " + std::to_string(names.size()) + " cities, more than 40";
            return false;
        }
    }
    if (prefixes.size() > MaxHandSetTables) {
        error = std::to_string(prefixes.size()) + " handset prefixes, more than 20";
        return false;
    }
    for (int prefix : prefixes) {
        if (prefix < 10 || prefix > 99) {
            error = "handset prefix " + std::to_string(prefix) + " outside 10 to 99";
            return false;
        }
    }
    if (areaRecords > MaxAreaCodeRecords) {
        error = std::to_string(areaRecords) + " area-code records, more than 16383";
        return false;
    }
    if (callingRecords > MaxCallingCodeRecords) {
        error = std::to_string(callingRecords) + " calling-code records, more than 8191";
        return false;
    }
    return true;
}

}  // namespace whereabouts::datakit::importer
