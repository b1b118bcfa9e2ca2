// The small reviewed tables that the importer reads beside the geocoder's
// data: the province-level names, the shortenings of names too long for
// their fields, and the carriers of the mobile prefixes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace whereabouts::datakit::importer {

// Field widths of the data set, in UTF-16 units.
constexpr int ProvinceUnits = 8;
constexpr int CityUnits = 8;
constexpr int CarrierUnits = 8;
constexpr int CountryUnits = 16;

// Length of a UTF-8 text in UTF-16 units.
int Utf16Units(const std::string& utf8);

struct ProvinceName {
    std::string Name;       // as the geocoder writes it, e.g. "广东省", "广西"
    bool Municipality;      // province and city are the same name
};

struct Shortening {
    std::string Short;
    std::string Reason;
};

struct CarrierPrefix {
    std::string Prefix;     // three or four digits, e.g. "134", "1349"
    std::string Carrier;
};

class ImportTables {
public:
    // Reads provinces.tsv, shortenings.tsv and carriers.tsv of dir. On
    // failure returns false with a "file:line: message" in error.
    bool Load(const std::string& dir, std::string& error);

    // The province-level name that begins description, longest first, or
    // null when none does.
    const ProvinceName* ProvinceOf(const std::string& description) const;

    // The municipality whose name is text without its final "市" ("天津" for
    // "天津市"), or null.
    const ProvinceName* MunicipalityByBareName(const std::string& text) const;

    // Fits a name into a field of units: the name itself when it fits, else
    // its reviewed shortening. False, with a message, when the name is too
    // long and the table has no shortening that fits.
    bool Fit(const std::string& name, int units, const char* what, std::string& fitted,
             std::string& error);

    // The carrier of a seven-digit block: the longest prefix of the table
    // that begins the block. Empty when none does.
    std::string CarrierOf(const std::string& block) const;

    // Shortenings that no name needed in this run (reported, not an error).
    std::vector<std::string> UnusedShortenings() const;

    const std::map<std::string, Shortening>& Shortenings() const { return shortenings_; }

private:
    std::vector<ProvinceName> provinces_;
    std::map<std::string, Shortening> shortenings_;
    std::set<std::string> usedShortenings_;
    std::map<std::string, std::string> carriers_;   // prefix -> carrier
};

}  // namespace whereabouts::datakit::importer
