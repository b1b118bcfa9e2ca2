/*
 * Turns the lists of a fixture into the .dat files of a data folder, and builds two sample
 * fixtures. WriteTo converts the lists into records and hands them to WriteRecords, which dumps
 * their memory. Tables refer to one another by position, so reordering provinces, cities,
 * countries, carriers or card types changes what the indices in the other lists mean. Nothing is
 * sorted here, so lists have to arrive in their final order.
 */
#include "fixture_data_set.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace whereabouts::testing {

namespace {

// The file is the records' memory end to end, so the structs' layout and the machine's byte order
// are the file format. An empty list gives an empty file and counts as success, since 0 of 0
// records were written.
template <typename Record>
bool WriteRecords(const std::string& path, const std::vector<Record>& records) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(records.data(), sizeof(Record), records.size(), file) == records.size();
    // fclose stands first so that the file is closed even after a short write; it also reports
    // errors that surface only when the buffer is flushed.
    return std::fclose(file) == 0 && ok;
}

// Units is deduced from the field. A longer name is cut to Units, one that fills the field gets no
// terminator, and a shorter one relies on the rest being zero already.
template <std::size_t Units>
void SetName(char16_t (&field)[Units], const std::u16string& name) {
    std::copy_n(name.data(), std::min(name.size(), Units), field);
}

}  // namespace

bool FixtureDataSet::WriteTo(const std::string& folder) const {
    std::vector<ProvinceAndCityEntry> provinces(Provinces.size(), ProvinceAndCityEntry{});
    for (std::size_t p = 0; p < Provinces.size(); ++p) {
        SetName(provinces[p].ProvinceName, Provinces[p].Name);
        for (std::size_t c = 0; c < Provinces[p].Cities.size(); ++c)
            SetName(provinces[p].CityNames[c], Provinces[p].Cities[c]);
    }
    std::vector<CountryNameEntry> countries(Countries.size(), CountryNameEntry{});
    for (std::size_t i = 0; i < Countries.size(); ++i) SetName(countries[i].Name, Countries[i]);

    // Grouping gives one file per prefix and keeps the order of Blocks within it: the sample's
    // four blocks become three records for 13 and one for 15.
    std::map<int, std::vector<HandSetCodeRecord>> handSets;
    for (const Block& b : Blocks) {
        // The record takes the card type before the carrier, the reverse of Block.
        handSets[b.Prefix].push_back(HandSetCodeRecord{
            b.Key, static_cast<std::uint8_t>(b.Province), static_cast<std::uint8_t>(b.City),
            static_cast<std::uint8_t>(b.CardType), static_cast<std::uint8_t>(b.Carrier)});
    }
    std::vector<CityCodeRecord> cityCodes;
    for (const AreaCode& a : AreaCodes) {
        cityCodes.push_back(CityCodeRecord{static_cast<std::uint16_t>(a.Code),
                                           static_cast<std::uint8_t>(a.Province),
                                           static_cast<std::uint8_t>(a.City)});
    }
    std::vector<CountryCodeRecord> countryCodes;
    for (const CallingCode& c : CallingCodes) countryCodes.push_back({c.Code, c.Country});

    std::vector<CompanyAndCardEntry> carriers(Carriers.size(), CompanyAndCardEntry{});
    for (std::size_t i = 0; i < Carriers.size(); ++i) {
        SetName(carriers[i].CarrierName, Carriers[i].Name);
        for (std::size_t t = 0; t < Carriers[i].CardTypes.size(); ++t)
            SetName(carriers[i].CardTypeNames[t], Carriers[i].CardTypes[t]);
    }
    std::vector<AllFileInfoRecord> info(1, AllFileInfoRecord{});

    const std::string at = folder + "/";
    // && stops at the first failure, so a false result can leave only some of the files written.
    bool ok = WriteRecords(at + "ProvinceAndCity.dat", provinces) &&
              WriteRecords(at + "CountryName.dat", countries) &&
              WriteRecords(at + "CityCode.dat", cityCodes) &&
              WriteRecords(at + "CountryCode.dat", countryCodes) &&
              WriteRecords(at + "CompanyAndCard.dat", carriers) &&
              WriteRecords(at + "AllFileInfo.dat", info);
    for (const auto& [prefix, records] : handSets)
        ok = ok && WriteRecords(at + "HandSetCode_" + std::to_string(prefix) + ".dat", records);

    if (WithEnglish) {
        // Sized by Provinces, not ProvincesEn, to keep both tables index for index: entries
        // without an English counterpart stay zero and surplus ones are dropped.
        std::vector<ProvinceAndCityEnEntry> provincesEn(Provinces.size(), ProvinceAndCityEnEntry{});
        for (std::size_t p = 0; p < ProvincesEn.size() && p < provincesEn.size(); ++p) {
            SetName(provincesEn[p].ProvinceName, ProvincesEn[p].Name);
            for (std::size_t c = 0; c < ProvincesEn[p].Cities.size(); ++c)
                SetName(provincesEn[p].CityNames[c], ProvincesEn[p].Cities[c]);
        }
        std::vector<CarrierNameEnEntry> carriersEn(Carriers.size(), CarrierNameEnEntry{});
        for (std::size_t k = 0; k < CarriersEn.size() && k < carriersEn.size(); ++k)
            SetName(carriersEn[k].Name, CarriersEn[k]);
        std::vector<CountryNameEnEntry> countriesEn(Countries.size(), CountryNameEnEntry{});
        for (std::size_t i = 0; i < CountriesEn.size() && i < countriesEn.size(); ++i)
            SetName(countriesEn[i].Name, CountriesEn[i]);
        ok = ok && WriteRecords(at + "ProvinceAndCityEn.dat", provincesEn) &&
             WriteRecords(at + "CarrierNameEn.dat", carriersEn) && WriteRecords(at + "CountryNameEn.dat", countriesEn);
    }
    if (!Zones.empty()) {
        std::vector<TimeZoneNameEntry> names;
        std::vector<TimeZoneCodeRecord> codes;
        std::map<std::u16string, std::uint16_t> index;
        for (const TimeZones& t : Zones)
            for (const std::u16string& zone : t.Zones) {
                // emplace leaves a known zone alone and returns its old index, so a name is stored
                // once; names.size() is read before the push below and is therefore the new name's
                // slot. In the extended sample prefix 1212 reuses index 0 of America/New_York, so
                // 56 code records share 55 names. This at hides the folder path only inside the
                // loop.
                auto [at, added] = index.emplace(zone, static_cast<std::uint16_t>(names.size()));
                if (added) {
                    names.push_back(TimeZoneNameEntry{});
                    SetName(names.back().Name, zone);
                }
                codes.push_back({t.Prefix, at->second, 0});
            }
        ok = ok && WriteRecords(at + "TimeZoneCode.dat", codes) && WriteRecords(at + "TimeZoneName.dat", names);
    }
    if (!Kinds.empty()) ok = ok && WriteRecords(at + "NumberKind.dat", Kinds);
    return ok;
}

FixtureDataSet SampleDataSet() {
    FixtureDataSet data;
    data.Provinces = {
        {u"北京市", {u"北京市"}},
        {u"广东省", {u"广州市", u"深圳市", u"佛山市", u"\U0002000B城"}},
        // Names that JSON must escape.
        {u"A\"B\\C\x01", {u"D\tE"}},
    };
    data.Countries = {u"美国", u"加拿大", u"英国", u"中国香港"};
    // {13, 81234, 1, 1, 1, 2} reads as 广东省, 深圳市, carrier 中国移动, card type 全球通. The last block uses
    // that carrier's card type 0, whose name is empty.
    data.Blocks = {{13, 80000, 0, 0}, {13, 81234, 1, 1, 1, 2}, {13, 91234, 2, 0}, {15, 0, 1, 3, 1}};
    data.Carriers = {{u"Carrier", {}}, {u"中国移动", {u"", u"", u"全球通"}}};
    // A code with two cities is two adjacent records, as for 757; CallingCodes does the same for
    // the two countries of 1.
    data.AreaCodes = {{10, 0, 0}, {20, 1, 0}, {755, 1, 1}, {757, 1, 2}, {757, 1, 3}};
    data.CallingCodes = {{1, 0}, {1, 1}, {44, 2}, {852, 3}};
    return data;
}

FixtureDataSet SampleDataSetWithExtras() {
    FixtureDataSet data = SampleDataSet();
    data.WithEnglish = true;
    data.ProvincesEn = {{u"Beijing", {u"Beijing"}}, {u"Guangdong", {u"Guangzhou", u"Shenzhen"}}, {u"A\"B", {u""}}};
    data.CarriersEn = {u"", u"China Mobile"};
    data.CountriesEn = {u"United States", u"", u"United Kingdom", u"Hong Kong"};
    std::vector<std::u16string> many;
    // The second letter keeps the 50 names distinct, or WriteTo would merge them: 0 gives Aa, 25
    // gives Za, 26 gives Ab and 49 gives Xb.
    for (int i = 0; i < 50; ++i) many.push_back(u"Etc/Zone" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                                std::u16string(1, static_cast<char16_t>(u'a' + i / 26)));
    data.Zones = {{1, {u"America/New_York", u"America/Chicago"}},
                  {44, {u"Europe/London"}},
                  {86, {u"Asia/Shanghai"}},
                  {852, many},
                  {1212, {u"America/New_York"}},
                  {8675, {u"Asia/Hong_Kong"}}};
    // By length, then prefix digits, then prefix.
    data.Kinds = {{1, 1, 3, ShortNumber, StandardRateCost},
                  {110, 3, 3, EmergencyNumber, TollFreeCost},
                  {95, 2, 5, ShortNumber, StandardRateCost},
                  {1, 2, 10, PremiumRateNumber, UnknownCost},
                  {400, 3, 10, SharedCostNumber, UnknownCost},
                  {800, 3, 10, TollFreeNumber, UnknownCost}};
    return data;
}

}  // namespace whereabouts::testing
