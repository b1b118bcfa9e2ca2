#include "fixture_data_set.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace whereabouts::testing {

namespace {

template <typename Record>
bool WriteRecords(const std::string& path, const std::vector<Record>& records) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(records.data(), sizeof(Record), records.size(), file) == records.size();
    return std::fclose(file) == 0 && ok;
}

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

    std::map<int, std::vector<HandSetCodeRecord>> handSets;
    for (const Block& b : Blocks) {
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
    bool ok = WriteRecords(at + "ProvinceAndCity.dat", provinces) &&
              WriteRecords(at + "CountryName.dat", countries) &&
              WriteRecords(at + "CityCode.dat", cityCodes) &&
              WriteRecords(at + "CountryCode.dat", countryCodes) &&
              WriteRecords(at + "CompanyAndCard.dat", carriers) &&
              WriteRecords(at + "AllFileInfo.dat", info);
    for (const auto& [prefix, records] : handSets)
        ok = ok && WriteRecords(at + "HandSetCode_" + std::to_string(prefix) + ".dat", records);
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
    data.Blocks = {{13, 80000, 0, 0}, {13, 81234, 1, 1, 1, 2}, {13, 91234, 2, 0}, {15, 0, 1, 3, 1}};
    data.Carriers = {{u"Carrier", {}}, {u"中国移动", {u"", u"", u"全球通"}}};
    data.AreaCodes = {{10, 0, 0}, {20, 1, 0}, {755, 1, 1}, {757, 1, 2}, {757, 1, 3}};
    data.CallingCodes = {{1, 0}, {1, 1}, {44, 2}, {852, 3}};
    return data;
}

}  // namespace whereabouts::testing
