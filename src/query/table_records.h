// The seven record formats of the data set. The same bytes lie in the data
// files and in the table region, and searches read them in place, so every
// size, alignment and offset is fixed here and checked at compile time, the
// same for 32-bit and 64-bit builds, which share regions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace whereabouts {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The data files are little-endian and are used in place: a little-endian host is required."
#endif

// Field widths of names, in UTF-16 units. A name ends at its first NUL or at
// the end of its field.
constexpr int ShortNameUnits = 8;     // province, city, carrier
constexpr int CardTypeNameUnits = 12;
constexpr int CountryNameUnits = 16;
constexpr int CitiesPerProvince = 40;
constexpr int CardTypesPerCarrier = 120;

// One block of mobile numbers: the table's two-digit prefix followed by the
// five digits of Key.
struct HandSetCodeRecord {
    std::int32_t Key;
    std::uint8_t ProvinceIndex;
    std::uint8_t CityIndex;
    std::uint8_t CardTypeIndex;
    std::uint8_t CarrierIndex;
};
static_assert(sizeof(HandSetCodeRecord) == 8);
static_assert(alignof(HandSetCodeRecord) == 4);
static_assert(offsetof(HandSetCodeRecord, Key) == 0);
static_assert(offsetof(HandSetCodeRecord, ProvinceIndex) == 4);
static_assert(offsetof(HandSetCodeRecord, CityIndex) == 5);
static_assert(offsetof(HandSetCodeRecord, CardTypeIndex) == 6);
static_assert(offsetof(HandSetCodeRecord, CarrierIndex) == 7);

// One city served by an area code (written without its trunk 0).
struct CityCodeRecord {
    std::uint16_t AreaCode;
    std::uint8_t ProvinceIndex;
    std::uint8_t CityIndex;
};
static_assert(sizeof(CityCodeRecord) == 4);
static_assert(alignof(CityCodeRecord) == 2);
static_assert(offsetof(CityCodeRecord, AreaCode) == 0);
static_assert(offsetof(CityCodeRecord, ProvinceIndex) == 2);
static_assert(offsetof(CityCodeRecord, CityIndex) == 3);

// One country that uses an international calling code.
struct CountryCodeRecord {
    std::uint32_t CallingCode;
    std::uint32_t NameIndex;
};
static_assert(sizeof(CountryCodeRecord) == 8);
static_assert(alignof(CountryCodeRecord) == 4);
static_assert(offsetof(CountryCodeRecord, CallingCode) == 0);
static_assert(offsetof(CountryCodeRecord, NameIndex) == 4);

struct CountryNameEntry {
    char16_t Name[CountryNameUnits];
};
static_assert(sizeof(CountryNameEntry) == 32);
static_assert(alignof(CountryNameEntry) == 2);
static_assert(offsetof(CountryNameEntry, Name) == 0);

struct ProvinceAndCityEntry {
    char16_t ProvinceName[ShortNameUnits];
    char16_t CityNames[CitiesPerProvince][ShortNameUnits];
};
static_assert(sizeof(ProvinceAndCityEntry) == 656);
static_assert(alignof(ProvinceAndCityEntry) == 2);
static_assert(offsetof(ProvinceAndCityEntry, ProvinceName) == 0);
static_assert(offsetof(ProvinceAndCityEntry, CityNames) == 16);
static_assert(sizeof(ProvinceAndCityEntry::CityNames[0]) == 16);

struct CompanyAndCardEntry {
    char16_t CarrierName[ShortNameUnits];
    char16_t CardTypeNames[CardTypesPerCarrier][CardTypeNameUnits];
};
static_assert(sizeof(CompanyAndCardEntry) == 2896);
static_assert(alignof(CompanyAndCardEntry) == 2);
static_assert(offsetof(CompanyAndCardEntry, CarrierName) == 0);
static_assert(offsetof(CompanyAndCardEntry, CardTypeNames) == 16);
static_assert(sizeof(CompanyAndCardEntry::CardTypeNames[0]) == 24);

// One entry of the summary record: 12 opaque bytes and a record count.
struct AllFileInfoEntry {
    std::uint8_t Opaque[12];
    std::uint32_t RecordCount;
};
static_assert(sizeof(AllFileInfoEntry) == 16);
static_assert(offsetof(AllFileInfoEntry, RecordCount) == 12);

constexpr int AllFileInfoEntrySlots = 20;

// The summary record. The searches read only CityCodeCount and
// CountryCodeCount, which the loader writes; the rest is kept as the file
// holds it.
struct AllFileInfoRecord {
    AllFileInfoEntry Entries[AllFileInfoEntrySlots];
    std::uint16_t EntryCount;
    std::uint8_t Opaque[26];
    std::uint16_t CityCodeCount;
    std::uint16_t CountryCodeCount;
};
static_assert(sizeof(AllFileInfoRecord) == 352);
static_assert(alignof(AllFileInfoRecord) == 4);
static_assert(offsetof(AllFileInfoRecord, Entries) == 0);
static_assert(offsetof(AllFileInfoRecord, EntryCount) == 320);
static_assert(offsetof(AllFileInfoRecord, Opaque) == 322);
static_assert(offsetof(AllFileInfoRecord, CityCodeCount) == 348);
static_assert(offsetof(AllFileInfoRecord, CountryCodeCount) == 350);

}  // namespace whereabouts
