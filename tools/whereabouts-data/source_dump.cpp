/*
 * Turns the tables into four tab-separated UTF-8 texts, each kept as bytes under its file name.
 * Records hold only indexes, so each line is made by looking its names up in the shared name
 * tables. Nearly all of these lookups go unchecked, which is why the indexes must be known to be
 * valid beforehand.
 */
#include "source_dump.h"

#include "utf_text.h"

namespace whereabouts::datatool {

namespace {

void Append(std::vector<std::uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Pads the key to five digits, so prefix 138 with key 42 gives "13800042". The key must lie in 0
// to 99999: a sixth digit would make the unsigned padding length wrap around.
std::string Block(int prefix, int key) {
    std::string digits = std::to_string(key);
    return std::to_string(prefix) + std::string(5 - digits.size(), '0') + digits;
}

// Leaves the key out, since the blocks of a range differ in just that.
bool SameData(const HandSetCodeRecord& a, const HandSetCodeRecord& b) {
    return a.ProvinceIndex == b.ProvinceIndex && a.CityIndex == b.CityIndex && a.CardTypeIndex == b.CardTypeIndex &&
           a.CarrierIndex == b.CarrierIndex;
}

}  // namespace

DataSetFiles DumpSource(const DataSetTables& tables) {
    const NameTables& names = tables.Names;
    DataSetFiles files;

    auto& mobile = files["mobile.tsv"];
    Append(mobile, "# Mobile number blocks, written by whereabouts-data dump.\n"
                   "# first\tlast\tprovince\tcity\tcarrier\tcard type\n");
    for (const auto& [prefix, records] : tables.HandSets) {
        // Each pass takes one run of records and resumes after it. With keys 10, 11, 12 and 14 and
        // equal data, i = 0 reaches j = 2 and writes 10 to 12, then i = 3 writes 14 alone, with
        // its last column empty.
        for (std::size_t i = 0; i < records.size();) {
            std::size_t j = i;
            while (j + 1 < records.size() && records[j + 1].Key == records[j].Key + 1 &&
                   SameData(records[j + 1], records[i]))
                ++j;
            const HandSetCodeRecord& r = records[i];
            const auto& carrier = names.Carriers[r.CarrierIndex];
            // A card type index past the carrier's list stands for no card type and becomes an
            // empty column.
            std::u16string cardType = r.CardTypeIndex < carrier.CardTypes.size() ? carrier.CardTypes[r.CardTypeIndex] : u"";
            Append(mobile, Block(prefix, r.Key) + "\t" + (j > i ? Block(prefix, records[j].Key) : "") + "\t" +
                               ToUtf8(names.Provinces[r.ProvinceIndex].Name) + "\t" +
                               ToUtf8(names.Provinces[r.ProvinceIndex].Cities[r.CityIndex]) + "\t" +
                               ToUtf8(carrier.Name) + "\t" + ToUtf8(cardType) + "\n");
            i = j + 1;
        }
    }

    auto& areas = files["areacodes.tsv"];
    Append(areas, "# Landline area codes, written by whereabouts-data dump.\n# area code\tprovince\tcity\n");
    // The table holds the code as a number without its leading zero, so 10 is written as "010".
    for (const auto& r : tables.CityCodes)
        Append(areas, "0" + std::to_string(r.AreaCode) + "\t" + ToUtf8(names.Provinces[r.ProvinceIndex].Name) + "\t" +
                          ToUtf8(names.Provinces[r.ProvinceIndex].Cities[r.CityIndex]) + "\n");

    auto& calling = files["callingcodes.tsv"];
    Append(calling, "# International calling codes, written by whereabouts-data dump.\n# calling code\tcountry\n");
    for (const auto& r : tables.CountryCodes)
        Append(calling, std::to_string(r.CallingCode) + "\t" + ToUtf8(names.Countries[r.NameIndex]) + "\n");

    auto& declared = files["names.tsv"];
    Append(declared, "# Name tables in index order, written by whereabouts-data dump.\n"
                     "# kind\tname\n");
    // City and card type lines do not name their owner; it is the province or carrier line above
    // them, so this nesting must be kept.
    for (const auto& province : names.Provinces) {
        Append(declared, "province\t" + ToUtf8(province.Name) + "\n");
        for (const auto& city : province.Cities) Append(declared, "city\t" + ToUtf8(city) + "\n");
    }
    for (const auto& carrier : names.Carriers) {
        Append(declared, "carrier\t" + ToUtf8(carrier.Name) + "\n");
        for (const auto& cardType : carrier.CardTypes) Append(declared, "cardtype\t" + ToUtf8(cardType) + "\n");
    }
    for (const auto& country : names.Countries) Append(declared, "country\t" + ToUtf8(country) + "\n");
    return files;
}

}  // namespace whereabouts::datatool
