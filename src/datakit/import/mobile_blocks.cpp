/*
 * Walks through 900,000 seven-digit blocks in ascending order and turns the geocoder's
 * descriptions into ranges. Each block it places is split into province and city, gives its
 * English name to english, gets a carrier, and then extends the last range or starts a new one.
 * The first failure ends the walk and leaves result and english with what was gathered until then.
 */
#include "datakit/import/mobile_blocks.h"

#include "datakit/import/place_names.h"

namespace whereabouts::datakit::importer {

namespace {
constexpr int ChinaCallingCode = 86;
const std::string CountryOnly = "中国";
}

bool ImportMobileBlocks(const GeocoderSource& source, ImportTables& tables, MobileImport& result,
                        EnglishNames& english, std::string& error) {
    result = MobileImport{};
    for (int block = 1100000; block <= 1999999; ++block) {
        const std::string digits = std::to_string(block);
        // The geocoder's mobile data is by seven-digit block; the first and
        // the last number of the block must agree, or the block is not one place.
        const std::string description = source.Describe(ChinaCallingCode, digits + "0000");
        // Only the two ends are compared. A block with a description at one end and none at the
        // other also fails here, before the test for empty.
        if (source.Describe(ChinaCallingCode, digits + "9999") != description) {
            error = "block " + digits + ": the geocoder names its numbers differently";
            return false;
        }
        if (description.empty() || description == CountryOnly) continue;

        Place place;
        if (!SplitPlace(description, tables, place, error)) {
            error = "block " + digits + ": " + error;
            return false;
        }
        // SplitPlace gives at least one city when it succeeds, so any other count means several.
        if (place.Cities.size() != 1) {
            error = "block " + digits + ": \"" + description + "\" names more than one city";
            return false;
        }
        const std::string inEnglish = source.DescribeInEnglish(ChinaCallingCode, digits + "0000");
        if (source.DescribeInEnglish(ChinaCallingCode, digits + "9999") != inEnglish) {
            error = "block " + digits + ": the geocoder names its numbers differently in English";
            return false;
        }
        if (!english.AddBlockPlace(place, inEnglish, error)) {
            error = "block " + digits + ": " + error;
            return false;
        }
        const std::string carrier = tables.CarrierOf(digits);
        if (carrier.empty()) {
            error = "block " + digits + ": no carrier in carriers.tsv covers it";
            return false;
        }
        ++result.Blocks;
        if (place.BareMunicipality) ++result.BareMunicipalityBlocks;

        if (!result.Ranges.empty()) {
            MobileRange& last = result.Ranges.back();
            // Blocks merge only without a gap and within one prefix: 1399999 and 1400000 are
            // neighbours, but 13 and 14 differ, so a new range begins. CheckLimits relies on this
            // when it takes the prefix from First alone.
            if (last.Last + 1 == block && last.Last / 100000 == block / 100000 &&
                last.Province == place.Province && last.City == place.Cities[0] &&
                last.Carrier == carrier) {
                last.Last = block;
                continue;
            }
        }
        result.Ranges.push_back({block, block, place.Province, place.Cities[0], carrier});
    }
    return true;
}

}  // namespace whereabouts::datakit::importer
