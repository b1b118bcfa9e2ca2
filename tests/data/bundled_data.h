// Reads the committed source of the default data set and the tables that
// document how it departs from its source.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace whereabouts::testing {

// The data lines of a TAB-separated file ('#' comments and blank lines
// skipped), as fields. Empty when the file cannot be read.
std::vector<std::vector<std::string>> ReadTsv(const std::string& path);

struct BundledData {
    std::vector<int> MobileBlocks;                         // every block of every range
    std::vector<std::string> AreaCodes;                    // distinct, with the trunk 0
    std::map<std::string, std::vector<std::string>> CallingCodes;   // code -> countries
    std::vector<std::pair<std::string, std::string>> Shortenings;   // long -> short
    // (kind, key) -> (geocoder, answer), both without separators.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> Differences;
    // english.tsv: the English name of each name ("" for none); cities by
    // province and city.
    std::map<std::string, std::string> EnglishProvinces, EnglishCarriers, EnglishCountries;
    std::map<std::pair<std::string, std::string>, std::string> EnglishCities;

    bool Read(const std::string& dataDir);
};

// text with every occurrence of part removed.
std::string Without(std::string text, const std::string& part);

}  // namespace whereabouts::testing
