// What the importer asks of libphonenumber: descriptions and regions of
// numbers, the regions of a calling code, example numbers and the Chinese
// and English names of regions.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace whereabouts::datakit::importer {

class GeocoderSource {
public:
    GeocoderSource();
    ~GeocoderSource();
    GeocoderSource(const GeocoderSource&) = delete;
    GeocoderSource& operator=(const GeocoderSource&) = delete;

    // The geocoder's Chinese description of a number (calling code and
    // national significant number, leading zeros kept), as a user in China
    // sees it: a place in China, or the country of a foreign number. Empty
    // when the number is not valid or nothing is known.
    std::string Describe(int callingCode, const std::string& nationalNumber) const;

    // The geocoder's English description of the same number ("Lianyungang,
    // Jiangsu", "Shenyang/Tieling/Fushun, Liaoning", "Beijing"); empty when
    // nothing is known.
    std::string DescribeInEnglish(int callingCode, const std::string& nationalNumber) const;

    // The region (two letters) that the metadata gives the number, or "ZZ".
    std::string RegionOf(int callingCode, const std::string& nationalNumber) const;

    // Geographic calling codes, ascending.
    std::set<int> CallingCodes() const;
    // Calling codes of non-geographic services (no region), ascending.
    std::set<int> GlobalNetworkCodes() const;

    // Regions that use a calling code, the main region first.
    std::vector<std::string> RegionsOf(int callingCode) const;

    // National significant numbers of the region's example numbers, one per
    // number type that has one, the general example first.
    std::vector<std::string> ExampleNumbers(const std::string& region) const;

    // The Chinese name of a region.
    std::string RegionName(const std::string& region) const;
    // Its English name.
    std::string RegionNameInEnglish(const std::string& region) const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace whereabouts::datakit::importer
