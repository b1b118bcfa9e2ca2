/*
 * Writes the name and record tables back as source text from which CompileSource can build them
 * again, and tells beforehand whether a source can hold them. SourceCanExpress looks for names and
 * records that a compile would refuse. DumpSource reports nothing itself, so the check belongs
 * before it. The records are written with their names spelled out, while names.tsv lists the names
 * in index order, which keeps the indexes the same when the text is compiled.
 */
#include "datakit/source_dump.h"

#include <set>
#include <utility>

#include "datakit/source_lines.h"
#include "datakit/utf_text.h"

namespace whereabouts::datakit {

namespace {

void Append(std::vector<std::uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Pads the key with zeros to five digits, as a block field must have seven: prefix 13 and key 12
// give 1300012, not 1312. The key may not have more than five digits.
std::string Block(int prefix, int key) {
    std::string digits = std::to_string(key);
    return std::to_string(prefix) + std::string(5 - digits.size(), '0') + digits;
}

// The key is left out, because it is what differs between the blocks of a range.
bool SameData(const HandSetCodeRecord& a, const HandSetCodeRecord& b) {
    return a.ProvinceIndex == b.ProvinceIndex && a.CityIndex == b.CityIndex && a.CardTypeIndex == b.CardTypeIndex &&
           a.CarrierIndex == b.CarrierIndex;
}

// A name that a build would refuse, else null.
const char* Unwritable(const std::u16string& name, bool mayBeEmpty) {
    // Has to come first, as front() and back() need a name that is not empty.
    if (name.empty()) return mayBeEmpty ? nullptr : "empty";
    // U+3000 is the wide blank of East Asian text, which counts as a blank just like the ordinary
    // space.
    auto blank = [](char16_t u) { return u == u' ' || u == u'\u3000'; };
    if (blank(name.front()) || blank(name.back())) return "begins or ends with a blank";
    return nullptr;
}

}  // namespace

bool SourceCanExpress(const DataSetTables& tables, Diagnostics& report) {
    // Only errors added from here on decide the result, so a report that already holds some does
    // no harm.
    const std::size_t before = report.Errors.size();
    const NameTables& names = tables.Names;
    // Tells at most one problem per name. Empty names do not go into seen, so empty cities and
    // card types may repeat, as they may in names.tsv.
    auto name = [&](const char* file, const std::string& where, const char* kind, const std::u16string& text,
                    bool mayBeEmpty, std::set<std::u16string>& seen) {
        if (const char* fault = Unwritable(text, mayBeEmpty))
            report.Error(file, where + kind + " name " + Quoted(ToUtf8(text)) + ": " + fault);
        else if (!text.empty() && !seen.insert(text).second)
            report.Error(file, where + kind + " name " + Quoted(ToUtf8(text)) + " given twice");
    };
    auto entry = [](std::size_t i) { return "entry " + std::to_string(i) + ": "; };
    std::set<std::u16string> provinces, carriers, countries;
    for (std::size_t p = 0; p < names.Provinces.size(); ++p) {
        name("ProvinceAndCity.dat", entry(p), "province", names.Provinces[p].Name, false, provinces);
        // A new set for each province, since two provinces may have a city of the same name. Card
        // types below are treated the same way for each carrier.
        std::set<std::u16string> cities;
        for (std::size_t c = 0; c < names.Provinces[p].Cities.size(); ++c)
            name("ProvinceAndCity.dat", entry(p) + "city " + std::to_string(c) + ": ", "city",
                 names.Provinces[p].Cities[c], true, cities);
    }
    for (std::size_t k = 0; k < names.Carriers.size(); ++k) {
        name("CompanyAndCard.dat", entry(k), "carrier", names.Carriers[k].Name, false, carriers);
        std::set<std::u16string> cardTypes;
        for (std::size_t t = 0; t < names.Carriers[k].CardTypes.size(); ++t)
            name("CompanyAndCard.dat", entry(k) + "card type " + std::to_string(t) + ": ", "card type",
                 names.Carriers[k].CardTypes[t], true, cardTypes);
    }
    for (std::size_t i = 0; i < names.Countries.size(); ++i)
        name("CountryName.dat", entry(i), "country", names.Countries[i], false, countries);

    // The province index is not part of the key for places. A source names all cities of an area
    // code under one province, so two records of a code with the same city index cannot be
    // written, whatever their provinces.
    std::set<std::pair<std::uint32_t, std::uint32_t>> places, codes;
    for (std::size_t i = 0; i < tables.CityCodes.size(); ++i) {
        const CityCodeRecord& r = tables.CityCodes[i];
        if (!places.insert({r.AreaCode, r.CityIndex}).second)
            report.Error("CityCode.dat", "record " + std::to_string(i) + ": city index " + std::to_string(r.CityIndex) +
                                             " listed twice for area code " + std::to_string(r.AreaCode));
    }
    for (std::size_t i = 0; i < tables.CountryCodes.size(); ++i) {
        const CountryCodeRecord& r = tables.CountryCodes[i];
        if (!codes.insert({r.CallingCode, r.NameIndex}).second)
            report.Error("CountryCode.dat", "record " + std::to_string(i) + ": name index " +
                                                std::to_string(r.NameIndex) + " listed twice for calling code " +
                                                std::to_string(r.CallingCode));
    }
    return report.Errors.size() == before;
}

// Province, city, carrier and country indexes are used without a range check, so each must lie
// within the name tables.
DataSetFiles DumpSource(const DataSetTables& tables) {
    const NameTables& names = tables.Names;
    DataSetFiles files;

    auto& mobile = files["mobile.tsv"];
    Append(mobile, "# Mobile number blocks, written by whereabouts-data dump.\n"
                   "# first\tlast\tprovince\tcity\tcarrier\tcard type\n");
    for (const auto& [prefix, records] : tables.HandSets) {
        // Joins neighbouring records into one line. If keys 5, 6 and 7 of prefix 13 have the same
        // data and key 9 follows, the lines are 1300005 to 1300007 and then 1300009 alone. This
        // needs the records in ascending order of key. A range never crosses a prefix, which
        // ParseBlockLines would refuse.
        for (std::size_t i = 0; i < records.size();) {
            std::size_t j = i;
            while (j + 1 < records.size() && records[j + 1].Key == records[j].Key + 1 &&
                   SameData(records[j + 1], records[i]))
                ++j;
            const HandSetCodeRecord& r = records[i];
            const auto& carrier = names.Carriers[r.CarrierIndex];
            // A card type index past the end of the carrier's list is written as an empty card
            // type.
            std::u16string cardType = r.CardTypeIndex < carrier.CardTypes.size() ? carrier.CardTypes[r.CardTypeIndex] : u"";
            // The last block stays empty for a single block, which the compiler reads as a range
            // of one.
            Append(mobile, Block(prefix, r.Key) + "\t" + (j > i ? Block(prefix, records[j].Key) : "") + "\t" +
                               ToUtf8(names.Provinces[r.ProvinceIndex].Name) + "\t" +
                               ToUtf8(names.Provinces[r.ProvinceIndex].Cities[r.CityIndex]) + "\t" +
                               ToUtf8(carrier.Name) + "\t" + ToUtf8(cardType) + "\n");
            i = j + 1;
        }
    }

    auto& areas = files["areacodes.tsv"];
    Append(areas, "# Landline area codes, written by whereabouts-data dump.\n# area code\tprovince\tcity\n");
    // Puts back the trunk 0 that the table does not store: 571 becomes 0571. Records are written
    // in table order, so those of one code must stand together, or the compiler refuses the lines
    // as split.
    for (const auto& r : tables.CityCodes)
        Append(areas, "0" + std::to_string(r.AreaCode) + "\t" + ToUtf8(names.Provinces[r.ProvinceIndex].Name) + "\t" +
                          ToUtf8(names.Provinces[r.ProvinceIndex].Cities[r.CityIndex]) + "\n");

    auto& calling = files["callingcodes.tsv"];
    Append(calling, "# International calling codes, written by whereabouts-data dump.\n# calling code\tcountry\n");
    // Here too the records of one code must be neighbours in the table.
    for (const auto& r : tables.CountryCodes)
        Append(calling, std::to_string(r.CallingCode) + "\t" + ToUtf8(names.Countries[r.NameIndex]) + "\n");

    auto& declared = files["names.tsv"];
    Append(declared, "# Name tables in index order, written by whereabouts-data dump.\n"
                     "# kind\tname\n");
    // Names that no record uses are written as well, and empty cities keep their line; leaving one
    // out would move the indexes of all the names after it in its list.
    for (const auto& province : names.Provinces) {
        Append(declared, "province\t" + ToUtf8(province.Name) + "\n");
        for (const auto& city : province.Cities) Append(declared, "city\t" + ToUtf8(city) + "\n");
    }
    for (const auto& carrier : names.Carriers) {
        Append(declared, "carrier\t" + ToUtf8(carrier.Name) + "\n");
        // Must follow its carrier line at once, because the reader gives a card type to the last
        // carrier above it.
        for (const auto& cardType : carrier.CardTypes) Append(declared, "cardtype\t" + ToUtf8(cardType) + "\n");
    }
    for (const auto& country : names.Countries) Append(declared, "country\t" + ToUtf8(country) + "\n");
    return files;
}

}  // namespace whereabouts::datakit
