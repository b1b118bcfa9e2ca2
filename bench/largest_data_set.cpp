#include "largest_data_set.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dataset/plan_data_set.h"
#include "fixture_writer.h"

namespace whereabouts::bench {
namespace {

using namespace whereabouts::fixture;

constexpr int Provinces = 256;
constexpr int CountryNames = 4000;
constexpr std::size_t CityCodeRecords = 65535 / sizeof(CityCodeRecord);        // 16383
constexpr std::size_t CountryCodeRecords = 65535 / sizeof(CountryCodeRecord);  // 8191

// A name of 1 to most characters (UTF-8), mostly CJK, now and then empty.
std::string Name(std::mt19937& random, int most) {
    static const char* const Characters[] = {"东", "西", "南", "北", "山", "河", "湖", "海",
                                             "州", "城", "安", "宁", "江", "平", "阳", "林"};
    if (random() % 97 == 0) return "";
    std::string name;
    const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(most));
    for (int i = 0; i < length; ++i) name += Characters[random() % std::size(Characters)];
    return name;
}

// Indices mostly inside their tables, now and then one past them.
std::uint8_t ProvinceIndex(std::mt19937& random) { return static_cast<std::uint8_t>(random() % Provinces); }
std::uint8_t CityIndex(std::mt19937& random) {
    return static_cast<std::uint8_t>(random() % 50 == 0 ? 40 + random() % 3 : random() % CitiesPerProvince);
}

// Run lengths: mostly short, some beyond the 12 cities or 13 countries an
// answer shows.
int RunLength(std::mt19937& random) {
    const unsigned r = random() % 100;
    if (r < 60) return 1;
    if (r < 85) return 2 + static_cast<int>(random() % 3);
    if (r < 97) return 5 + static_cast<int>(random() % 8);
    return 13 + static_cast<int>(random() % 4);
}

}  // namespace

void WriteLargestDataSet(const std::filesystem::path& folder) {
    std::mt19937 random(20270101);
    fs::create_directories(folder);

    std::vector<Province> provinces(Provinces);
    for (int p = 0; p < Provinces; ++p) {
        provinces[p].Name = Name(random, ShortNameUnits);
        for (int c = 0; c < CitiesPerProvince; ++c) provinces[p].Cities.push_back(Name(random, ShortNameUnits));
        // Municipalities: the province has the name of its first city.
        if (p % 10 == 0) provinces[p].Cities[0] = provinces[p].Name;
    }
    WriteFile(folder / "ProvinceAndCity.dat", ProvinceAndCityTable(provinces));

    std::vector<std::string> countries(CountryNames);
    for (auto& country : countries) country = Name(random, CountryNameUnits);
    WriteFile(folder / "CountryName.dat", CountryNameTable(countries));

    std::vector<std::string> carriers(256);
    for (auto& carrier : carriers) carrier = Name(random, ShortNameUnits);
    WriteFile(folder / "CompanyAndCard.dat", CompanyAndCardTable(carriers));
    WriteFile(folder / "AllFileInfo.dat", AllFileInfoTable(7));

    // English names that fill their fields, each table a few entries short
    // of its Chinese one.
    std::vector<ProvinceAndCityEnEntry> provincesEn(Provinces - 6);
    for (auto& entry : provincesEn) {
        SetName(entry.ProvinceName, EnglishNameUnits, Name(random, EnglishNameUnits));
        for (auto& city : entry.CityNames) SetName(city, EnglishNameUnits, Name(random, EnglishNameUnits));
    }
    WriteFile(folder / "ProvinceAndCityEn.dat", BytesOf(provincesEn));
    std::vector<CountryNameEnEntry> countriesEn(CountryNames - 10);
    for (auto& entry : countriesEn) SetName(entry.Name, EnglishNameUnits, Name(random, EnglishNameUnits));
    WriteFile(folder / "CountryNameEn.dat", BytesOf(countriesEn));
    std::vector<CarrierNameEnEntry> carriersEn(carriers.size() - 6);
    for (auto& entry : carriersEn) SetName(entry.Name, EnglishNameUnits, Name(random, EnglishNameUnits));
    WriteFile(folder / "CarrierNameEn.dat", BytesOf(carriersEn));

    // The nine prefixes a mobile number can have, and eleven more that no
    // number reaches. Prefix 11 misses every seventh key.
    std::vector<int> prefixes;
    for (int prefix = 11; prefix <= 19; ++prefix) prefixes.push_back(prefix);
    for (int prefix = 20; prefixes.size() < 20; prefix += 7) prefixes.push_back(prefix);
    for (int prefix : prefixes) {
        std::vector<HandSetCodeRecord> records;
        for (int key = 0; key < HandSetKeyCount; ++key) {
            if (prefix == 11 && key % 7 == 3) continue;
            records.push_back(HandSet(key, ProvinceIndex(random), CityIndex(random),
                                      static_cast<std::uint8_t>(random() % 130),
                                      static_cast<std::uint8_t>(random() % 256)));
        }
        WriteFile(folder / HandSetFile(prefix), BytesOf(records));
    }

    // Area codes from 0 on, in runs, some of them naming cities of several
    // provinces; the last ones lie beyond any key.
    std::vector<CityCodeRecord> areas;
    for (int code = 0; areas.size() < CityCodeRecords; code += 1 + static_cast<int>(random() % 2)) {
        const std::uint8_t province = ProvinceIndex(random);
        for (int i = RunLength(random); i > 0 && areas.size() < CityCodeRecords; --i) {
            const std::uint8_t p = random() % 8 == 0 ? ProvinceIndex(random) : province;
            areas.push_back({static_cast<std::uint16_t>(code), p, CityIndex(random)});
        }
    }
    WriteFile(folder / "CityCode.dat", BytesOf(areas));

    // Calling codes of one to six digits (179 and longer codes under it
    // among them), and a few of seven digits that no key reaches.
    std::map<std::uint32_t, int> runs;  // code, records of its run
    std::size_t records = 0;
    auto add = [&](std::uint32_t code) {
        if (records == CountryCodeRecords || runs.count(code) != 0) return;
        const int length = static_cast<int>(std::min<std::size_t>(RunLength(random), CountryCodeRecords - records));
        runs[code] = length;
        records += static_cast<std::size_t>(length);
    };
    for (std::uint32_t code : {1u, 7u, 44u, 179u, 1791u, 17912u, 999999u, 1000000u, 4294967295u}) add(code);
    while (records < CountryCodeRecords) {
        static const std::uint32_t Lowest[] = {1, 10, 100, 1000, 10000, 100000};
        const int digits = static_cast<int>(random() % 6);
        add(Lowest[digits] + static_cast<std::uint32_t>(random() % (9 * Lowest[digits])));
    }
    std::vector<CountryCodeRecord> calling;
    for (const auto& [code, length] : runs) {
        for (int i = 0; i < length; ++i) {
            const std::uint32_t name = static_cast<std::uint32_t>(random() % 60 == 0 ? CountryNames + random() % 3
                                                                                   : random() % CountryNames);
            calling.push_back({code, name});
        }
    }
    WriteFile(folder / "CountryCode.dat", BytesOf(calling));
}

}  // namespace whereabouts::bench
