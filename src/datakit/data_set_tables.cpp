#include "datakit/data_set_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "datakit/utf_text.h"

namespace whereabouts::datakit {

const char* const FixedTableFiles[6] = {"AllFileInfo.dat",     "CityCode.dat",    "CountryCode.dat",
                                        "ProvinceAndCity.dat", "CountryName.dat", "CompanyAndCard.dat"};

const char* const OptionalTableFiles[6] = {"ProvinceAndCityEn.dat", "CarrierNameEn.dat", "CountryNameEn.dat",
                                           "TimeZoneCode.dat",      "TimeZoneName.dat",  "NumberKind.dat"};

const char* NumberKindName(int kind) {
    switch (kind) {
        case TollFreeNumber: return "toll_free";
        case SharedCostNumber: return "shared_cost";
        case PremiumRateNumber: return "premium_rate";
        case ShortNumber: return "short";
        case EmergencyNumber: return "emergency";
        default: return nullptr;
    }
}

const char* NumberCostName(int cost) {
    switch (cost) {
        case UnknownCost: return "";
        case TollFreeCost: return "toll_free";
        case StandardRateCost: return "standard_rate";
        case PremiumRateCost: return "premium_rate";
        default: return nullptr;
    }
}

bool IsTimeZoneName(const std::u16string& name) {
    if (name.empty() || name.size() > static_cast<std::size_t>(TimeZoneNameUnits)) return false;
    if (name.front() == u'/' || name.back() == u'/') return false;
    for (char16_t u : name) {
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!letter && u != u'/' && u != u'_' && u != u'+' && u != u'-') return false;
    }
    return true;
}

const char UnreachablePrefixReason[] =
    "the library takes a number for a mobile number only when it begins with 1 and a digit 1 to 9, so only the "
    "prefixes 11 to 19 can be reached";

std::string HandSetFileName(int prefix) { return "HandSetCode_" + std::to_string(prefix) + ".dat"; }

int HandSetFilePrefix(const std::string& name) {
    const std::string head = "HandSetCode_";
    if (name.size() != head.size() + 2 + 4 || name.compare(0, head.size(), head) != 0 ||
        name.compare(head.size() + 2, 4, ".dat") != 0)
        return 0;
    char a = name[head.size()], b = name[head.size() + 1];
    if (a < '1' || a > '9' || b < '0' || b > '9') return 0;
    return (a - '0') * 10 + (b - '0');
}

template <typename T>
static std::vector<std::uint8_t> BytesOf(const std::vector<T>& items) {
    std::vector<std::uint8_t> bytes(items.size() * sizeof(T));
    if (!items.empty()) std::memcpy(bytes.data(), items.data(), bytes.size());
    return bytes;
}

static void PutName(char16_t* field, const std::u16string& name, std::size_t units) {
    std::copy_n(name.data(), std::min(name.size(), units), field);
}

std::vector<std::uint8_t> EncodeProvinceAndCity(const std::vector<ProvinceNames>& provinces) {
    std::vector<ProvinceAndCityEntry> entries(provinces.size());
    for (std::size_t p = 0; p < provinces.size(); ++p) {
        PutName(entries[p].ProvinceName, provinces[p].Name, ShortNameUnits);
        for (std::size_t c = 0; c < provinces[p].Cities.size() && c < CitiesPerProvince; ++c)
            PutName(entries[p].CityNames[c], provinces[p].Cities[c], ShortNameUnits);
    }
    return BytesOf(entries);
}

std::vector<std::uint8_t> EncodeCompanyAndCard(const std::vector<CarrierNames>& carriers) {
    std::vector<CompanyAndCardEntry> entries(carriers.size());
    for (std::size_t k = 0; k < carriers.size(); ++k) {
        PutName(entries[k].CarrierName, carriers[k].Name, ShortNameUnits);
        for (std::size_t j = 0; j < carriers[k].CardTypes.size() && j < CardTypesPerCarrier; ++j)
            PutName(entries[k].CardTypeNames[j], carriers[k].CardTypes[j], CardTypeNameUnits);
    }
    return BytesOf(entries);
}

std::vector<std::uint8_t> EncodeHandSetTable(const std::vector<HandSetCodeRecord>& records) {
    return BytesOf(records);
}

DataSetFiles EncodeDataSet(const DataSetTables& tables) {
    DataSetFiles files;
    AllFileInfoRecord info;
    std::memset(&info, 0, sizeof info);
    int entry = 0;
    for (const auto& [prefix, records] : tables.HandSets) {
        files[HandSetFileName(prefix)] = EncodeHandSetTable(records);
        if (entry < AllFileInfoEntrySlots) {
            std::uint32_t p = static_cast<std::uint32_t>(prefix);
            std::memcpy(info.Entries[entry].Opaque, &p, sizeof p);
            info.Entries[entry].RecordCount = static_cast<std::uint32_t>(records.size());
            ++entry;
        }
    }
    info.EntryCount = static_cast<std::uint16_t>(entry);
    info.CityCodeCount = static_cast<std::uint16_t>(tables.CityCodes.size());
    info.CountryCodeCount = static_cast<std::uint16_t>(tables.CountryCodes.size());
    files["AllFileInfo.dat"].assign(reinterpret_cast<const std::uint8_t*>(&info),
                                    reinterpret_cast<const std::uint8_t*>(&info) + sizeof info);
    files["CityCode.dat"] = BytesOf(tables.CityCodes);
    files["CountryCode.dat"] = BytesOf(tables.CountryCodes);
    files["ProvinceAndCity.dat"] = EncodeProvinceAndCity(tables.Names.Provinces);
    files["CompanyAndCard.dat"] = EncodeCompanyAndCard(tables.Names.Carriers);
    std::vector<CountryNameEntry> countries(tables.Names.Countries.size());
    for (std::size_t i = 0; i < countries.size(); ++i)
        PutName(countries[i].Name, tables.Names.Countries[i], CountryNameUnits);
    files["CountryName.dat"] = BytesOf(countries);

    if (tables.HasEnglish)
        for (auto& [name, bytes] : EncodeEnglishTables(tables.Names, tables.English)) files[name] = std::move(bytes);
    if (tables.HasTimeZones) {
        files["TimeZoneCode.dat"] = BytesOf(tables.TimeZones.Codes);
        std::vector<TimeZoneNameEntry> zones(tables.TimeZones.Names.size());
        for (std::size_t i = 0; i < zones.size(); ++i) PutName(zones[i].Name, tables.TimeZones.Names[i], TimeZoneNameUnits);
        files["TimeZoneName.dat"] = BytesOf(zones);
    }
    if (tables.HasNumberKinds) files["NumberKind.dat"] = BytesOf(tables.NumberKinds);
    return files;
}

DataSetFiles EncodeEnglishTables(const NameTables& names, const EnglishNameTables& english) {
    DataSetFiles files;
    std::vector<ProvinceAndCityEnEntry> provinces(names.Provinces.size());
    for (std::size_t p = 0; p < provinces.size() && p < english.Provinces.size(); ++p) {
        PutName(provinces[p].ProvinceName, english.Provinces[p].Name, EnglishNameUnits);
        for (std::size_t c = 0; c < english.Provinces[p].Cities.size() && c < CitiesPerProvince; ++c)
            PutName(provinces[p].CityNames[c], english.Provinces[p].Cities[c], EnglishNameUnits);
    }
    files["ProvinceAndCityEn.dat"] = BytesOf(provinces);
    std::vector<CarrierNameEnEntry> carriers(names.Carriers.size());
    for (std::size_t k = 0; k < carriers.size() && k < english.Carriers.size(); ++k)
        PutName(carriers[k].Name, english.Carriers[k], EnglishNameUnits);
    files["CarrierNameEn.dat"] = BytesOf(carriers);
    std::vector<CountryNameEnEntry> countries(names.Countries.size());
    for (std::size_t i = 0; i < countries.size() && i < english.Countries.size(); ++i)
        PutName(countries[i].Name, english.Countries[i], EnglishNameUnits);
    files["CountryNameEn.dat"] = BytesOf(countries);
    return files;
}

std::u16string FieldName(const char16_t* field, int units) {
    int n = 0;
    while (n < units && field[n] != 0) ++n;
    return std::u16string(field, n);
}

template <typename T>
static std::vector<T> RecordsOf(const DataSetFiles& files, const std::string& name) {
    std::vector<T> records;
    auto it = files.find(name);
    if (it == files.end()) return records;
    records.resize(it->second.size() / sizeof(T));
    if (!records.empty()) std::memcpy(records.data(), it->second.data(), records.size() * sizeof(T));
    return records;
}

// Keeps the slots up to the last non-empty name or the last used index.
static void TrimNames(std::vector<std::u16string>& names, int lastUsed) {
    int keep = lastUsed + 1;
    for (int i = static_cast<int>(names.size()) - 1; i >= keep; --i)
        if (!names[i].empty()) {
            keep = i + 1;
            break;
        }
    names.resize(std::min<std::size_t>(names.size(), static_cast<std::size_t>(keep)));
}

DataSetTables DecodeDataSet(const DataSetFiles& files) {
    DataSetTables tables;
    for (const auto& [name, bytes] : files) {
        int prefix = HandSetFilePrefix(name);
        if (prefix != 0) tables.HandSets[prefix] = RecordsOf<HandSetCodeRecord>(files, name);
    }
    tables.CityCodes = RecordsOf<CityCodeRecord>(files, "CityCode.dat");
    tables.CountryCodes = RecordsOf<CountryCodeRecord>(files, "CountryCode.dat");

    auto provinces = RecordsOf<ProvinceAndCityEntry>(files, "ProvinceAndCity.dat");
    auto carriers = RecordsOf<CompanyAndCardEntry>(files, "CompanyAndCard.dat");
    std::vector<int> lastCity(provinces.size(), -1), lastCard(carriers.size(), -1);
    for (const auto& [prefix, records] : tables.HandSets)
        for (const auto& r : records) {
            if (r.ProvinceIndex < lastCity.size())
                lastCity[r.ProvinceIndex] = std::max<int>(lastCity[r.ProvinceIndex], r.CityIndex);
            if (r.CarrierIndex < lastCard.size())
                lastCard[r.CarrierIndex] = std::max<int>(lastCard[r.CarrierIndex], r.CardTypeIndex);
        }
    for (const auto& r : tables.CityCodes)
        if (r.ProvinceIndex < lastCity.size())
            lastCity[r.ProvinceIndex] = std::max<int>(lastCity[r.ProvinceIndex], r.CityIndex);

    for (std::size_t p = 0; p < provinces.size(); ++p) {
        ProvinceNames names{FieldName(provinces[p].ProvinceName, ShortNameUnits), {}};
        for (int c = 0; c < CitiesPerProvince; ++c)
            names.Cities.push_back(FieldName(provinces[p].CityNames[c], ShortNameUnits));
        TrimNames(names.Cities, lastCity[p]);
        tables.Names.Provinces.push_back(std::move(names));
    }
    for (std::size_t k = 0; k < carriers.size(); ++k) {
        CarrierNames names{FieldName(carriers[k].CarrierName, ShortNameUnits), {}};
        for (int j = 0; j < CardTypesPerCarrier; ++j)
            names.CardTypes.push_back(FieldName(carriers[k].CardTypeNames[j], CardTypeNameUnits));
        TrimNames(names.CardTypes, lastCard[k]);
        tables.Names.Carriers.push_back(std::move(names));
    }
    for (const auto& entry : RecordsOf<CountryNameEntry>(files, "CountryName.dat"))
        tables.Names.Countries.push_back(FieldName(entry.Name, CountryNameUnits));

    // The English tables as long as their Chinese ones: an entry they lack
    // has no English names.
    const bool anyEnglish = files.count("ProvinceAndCityEn.dat") || files.count("CarrierNameEn.dat") ||
                            files.count("CountryNameEn.dat");
    if (anyEnglish) {
        tables.HasEnglish = true;
        EnglishNameTables& english = tables.English;
        const auto provincesEn = RecordsOf<ProvinceAndCityEnEntry>(files, "ProvinceAndCityEn.dat");
        for (std::size_t p = 0; p < tables.Names.Provinces.size(); ++p) {
            ProvinceNames names;
            names.Cities.resize(tables.Names.Provinces[p].Cities.size());
            if (p < provincesEn.size()) {
                names.Name = FieldName(provincesEn[p].ProvinceName, EnglishNameUnits);
                for (std::size_t c = 0; c < names.Cities.size(); ++c)
                    names.Cities[c] = FieldName(provincesEn[p].CityNames[c], EnglishNameUnits);
            }
            english.Provinces.push_back(std::move(names));
        }
        const auto carriersEn = RecordsOf<CarrierNameEnEntry>(files, "CarrierNameEn.dat");
        for (std::size_t k = 0; k < tables.Names.Carriers.size(); ++k)
            english.Carriers.push_back(k < carriersEn.size() ? FieldName(carriersEn[k].Name, EnglishNameUnits)
                                                             : std::u16string());
        const auto countriesEn = RecordsOf<CountryNameEnEntry>(files, "CountryNameEn.dat");
        for (std::size_t i = 0; i < tables.Names.Countries.size(); ++i)
            english.Countries.push_back(i < countriesEn.size() ? FieldName(countriesEn[i].Name, EnglishNameUnits)
                                                               : std::u16string());
    }
    if (files.count("TimeZoneCode.dat") || files.count("TimeZoneName.dat")) {
        tables.HasTimeZones = true;
        tables.TimeZones.Codes = RecordsOf<TimeZoneCodeRecord>(files, "TimeZoneCode.dat");
        for (const auto& entry : RecordsOf<TimeZoneNameEntry>(files, "TimeZoneName.dat"))
            tables.TimeZones.Names.push_back(FieldName(entry.Name, TimeZoneNameUnits));
    }
    if (files.count("NumberKind.dat")) {
        tables.HasNumberKinds = true;
        tables.NumberKinds = RecordsOf<NumberKindRecord>(files, "NumberKind.dat");
    }
    return tables;
}

std::string DescribeBlock(const NameTables& names, const HandSetCodeRecord& record) {
    auto name = [](const auto& list, std::size_t i) { return i < list.size() ? ToUtf8(list[i]) : "?"; };
    auto place = [&]() -> std::string {
        if (record.ProvinceIndex >= names.Provinces.size()) return std::string(1, '?');
        const ProvinceNames& province = names.Provinces[record.ProvinceIndex];
        std::string p = ToUtf8(province.Name), c = name(province.Cities, record.CityIndex);
        if (p == c) return c;
        p += "，";
        p += c;
        return p;
    };
    std::string text = place();
    if (record.CarrierIndex < names.Carriers.size()) {
        const CarrierNames& carrier = names.Carriers[record.CarrierIndex];
        text += " " + ToUtf8(carrier.Name);
        const std::string card = record.CardTypeIndex < carrier.CardTypes.size()
                                     ? ToUtf8(carrier.CardTypes[record.CardTypeIndex])
                                     : "";
        if (!card.empty()) text += " " + card;
    }
    return text;
}

std::string BlockDigits(int prefix, int key) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%05d", prefix, key);
    return text;
}

}  // namespace whereabouts::datakit
