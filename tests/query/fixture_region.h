// Lays small tables out in memory as the loader places them in the region,
// and points the global query object at them. A fixture reads like data:
//
//   FixtureRegion region({
//       .HandSetTables = {{13, {{81234, 0, 1}}}},
//       .Provinces = {{u"Guangdong", {u"Shenzhen", u"Foshan"}}},
//   });
//
// Destruction puts the query object back into the no-region state. Sizes and
// counts may be overridden to lay out regions the loader would refuse; the
// records are written in full all the same (later tables overwrite earlier
// ones), so a search that overruns its planned size finds them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "query/query_object.h"
#include "query/table_records.h"
#include "support/reset_query_object.h"

namespace whereabouts::testing {

struct FixtureHandSetTable {
    std::int32_t Prefix;
    std::vector<HandSetCodeRecord> Records;
    std::optional<std::uint32_t> Size;  // directory Size; default records * 8
};

struct FixtureProvince {
    std::u16string Name;
    std::vector<std::u16string> Cities;
};

struct FixtureData {
    std::vector<FixtureHandSetTable> HandSetTables;
    std::vector<CityCodeRecord> CityCodes;
    std::vector<CountryCodeRecord> CountryCodes;
    std::vector<std::u16string> CountryNames;
    std::vector<FixtureProvince> Provinces;

    // Overrides of what the loader would write.
    std::optional<std::uint32_t> HandSetCodeSize;
    std::optional<std::uint32_t> CityCodeSize;
    std::optional<std::uint32_t> CountryCodeSize;
    std::optional<std::uint16_t> CityCodeCount;
    std::optional<std::uint16_t> CountryCodeCount;
};

class FixtureRegion {
public:
    explicit FixtureRegion(const FixtureData& data) { Lay(data); }
    ~FixtureRegion() { ClearQueryObject(); }
    FixtureRegion(const FixtureRegion&) = delete;
    FixtureRegion& operator=(const FixtureRegion&) = delete;

    unsigned char* Base() { return reinterpret_cast<unsigned char*>(Storage.data()); }
    std::size_t Bytes() const { return Storage.size() * sizeof(std::uint64_t); }

    // Back to the state of a freshly constructed object: no region. Nothing
    // is released, as the buffer is this fixture's own.
    static void ClearQueryObject() { ResetQueryObject(HeldRegion::Forget); }

private:
    std::vector<std::uint64_t> Storage;  // 8-aligned, zero-filled

    template <typename Record>
    static std::uint32_t BytesOf(const std::vector<Record>& records) {
        return static_cast<std::uint32_t>(records.size() * sizeof(Record));
    }

    template <typename Record>
    static void PutRecords(unsigned char* at, const std::vector<Record>& records) {
        if (!records.empty()) std::memcpy(at, records.data(), BytesOf(records));
    }

    static void PutName(char16_t* field, int fieldUnits, const std::u16string& name) {
        const std::size_t n = name.size() < std::size_t(fieldUnits) ? name.size() : std::size_t(fieldUnits);
        std::memcpy(field, name.data(), n * sizeof(char16_t));
    }

    void Lay(const FixtureData& data) {
        ClearQueryObject();
        CQueryWhereabouts& q = QueryWhereabouts;

        std::uint32_t handSetTotal = 0;
        for (const auto& table : data.HandSetTables) {
            handSetTotal += table.Size.value_or(BytesOf(table.Records));
        }
        q.HandSetCodeSize = data.HandSetCodeSize.value_or(handSetTotal);
        q.CompanyAndCardSize = 0;
        q.CountryCodeSize = data.CountryCodeSize.value_or(BytesOf(data.CountryCodes));
        q.CountryNameSize = static_cast<std::uint32_t>(data.CountryNames.size() * sizeof(CountryNameEntry));
        q.CityCodeSize = data.CityCodeSize.value_or(BytesOf(data.CityCodes));
        q.ProvinceAndCitySize =
            static_cast<std::uint32_t>(data.Provinces.size() * sizeof(ProvinceAndCityEntry));
        q.AllFileInfoSize = sizeof(AllFileInfoRecord);

        // Placement: handset tables from byte 0, then each fixed table at
        // NextTableStart of the one before.
        const std::uint64_t companyAndCard = NextTableStart(std::uint64_t{0}, q.HandSetCodeSize);
        const std::uint64_t countryCode = NextTableStart(companyAndCard, q.CompanyAndCardSize);
        const std::uint64_t countryName = NextTableStart(countryCode, q.CountryCodeSize);
        const std::uint64_t cityCode = NextTableStart(countryName, q.CountryNameSize);
        const std::uint64_t provinceAndCity = NextTableStart(cityCode, q.CityCodeSize);
        const std::uint64_t allFileInfo = NextTableStart(provinceAndCity, q.ProvinceAndCitySize);
        const std::uint64_t planned = std::uint64_t{q.HandSetCodeSize} + q.CompanyAndCardSize +
                                      q.CountryCodeSize + q.CountryNameSize + q.CityCodeSize +
                                      q.ProvinceAndCitySize + q.AllFileInfoSize + 100;
        // Room for records written beyond an overridden planned size.
        std::uint64_t bytes = planned;
        std::uint64_t handSetWritten = 0;
        for (const auto& table : data.HandSetTables) handSetWritten += BytesOf(table.Records);
        bytes = std::max<std::uint64_t>(bytes, handSetWritten);
        bytes = std::max<std::uint64_t>(bytes, countryCode + BytesOf(data.CountryCodes));
        bytes = std::max<std::uint64_t>(bytes, cityCode + BytesOf(data.CityCodes));
        bytes = std::max<std::uint64_t>(bytes, allFileInfo + sizeof(AllFileInfoRecord));
        Storage.assign((bytes + 7) / 8, 0);
        unsigned char* base = Base();

        std::uint64_t at = 0;
        int i = 0;
        for (const auto& table : data.HandSetTables) {
            PutRecords(base + at, table.Records);
            const std::uint32_t size = table.Size.value_or(BytesOf(table.Records));
            q.HandSetDirectory[i++] = HandSetDirectoryEntry{table.Prefix, size};
            at += size;
        }
        q.HandSetDirectoryCount = i;

        PutRecords(base + countryCode, data.CountryCodes);
        auto* names = reinterpret_cast<CountryNameEntry*>(base + countryName);
        for (std::size_t n = 0; n < data.CountryNames.size(); ++n) {
            PutName(names[n].Name, CountryNameUnits, data.CountryNames[n]);
        }
        PutRecords(base + cityCode, data.CityCodes);
        auto* provinces = reinterpret_cast<ProvinceAndCityEntry*>(base + provinceAndCity);
        for (std::size_t p = 0; p < data.Provinces.size(); ++p) {
            PutName(provinces[p].ProvinceName, ShortNameUnits, data.Provinces[p].Name);
            for (std::size_t c = 0; c < data.Provinces[p].Cities.size(); ++c) {
                PutName(provinces[p].CityNames[c], ShortNameUnits, data.Provinces[p].Cities[c]);
            }
        }
        auto* summary = reinterpret_cast<AllFileInfoRecord*>(base + allFileInfo);
        summary->CityCodeCount = data.CityCodeCount.value_or(static_cast<std::uint16_t>(data.CityCodes.size()));
        summary->CountryCodeCount =
            data.CountryCodeCount.value_or(static_cast<std::uint16_t>(data.CountryCodes.size()));

        q.HandSetCodeTables = reinterpret_cast<const HandSetCodeRecord*>(base);
        q.CompanyAndCardTable = reinterpret_cast<const CompanyAndCardEntry*>(base + companyAndCard);
        q.CountryCodeTable = reinterpret_cast<const CountryCodeRecord*>(base + countryCode);
        q.CountryNameTable = reinterpret_cast<const CountryNameEntry*>(base + countryName);
        q.CityCodeTable = reinterpret_cast<const CityCodeRecord*>(base + cityCode);
        q.ProvinceAndCityTable = reinterpret_cast<const ProvinceAndCityEntry*>(base + provinceAndCity);
        q.AllFileInfoTable = summary;
        q.ViewBase = base;
        q.ViewSize = Bytes();
    }
};

}  // namespace whereabouts::testing
