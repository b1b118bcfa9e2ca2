// The record formats of the data set: the seven tables that every data set
// has, and the optional tables beside them (English names, time zones,
// kinds of number). The same bytes lie in the data files and in the table
// region, and searches read them in place, so every size, alignment and
// offset is fixed here and checked at compile time, the same for 32-bit and
// 64-bit builds, which share regions.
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

// ---- The optional tables --------------------------------------------------
//
// A data set may hold any of them or none. The English tables run parallel
// to their Chinese ones: entry i names in English what entry i of the
// Chinese table names, and an empty name says that the source has no
// English form of it.

constexpr int EnglishNameUnits = 32;
constexpr int TimeZoneNameUnits = 32;

// English names of the entry of ProvinceAndCity with the same index.
struct ProvinceAndCityEnEntry {
    char16_t ProvinceName[EnglishNameUnits];
    char16_t CityNames[CitiesPerProvince][EnglishNameUnits];
};
static_assert(sizeof(ProvinceAndCityEnEntry) == 2624);
static_assert(offsetof(ProvinceAndCityEnEntry, ProvinceName) == 0);
static_assert(offsetof(ProvinceAndCityEnEntry, CityNames) == 64);
static_assert(sizeof(ProvinceAndCityEnEntry::CityNames[0]) == 64);

// The English name of the carrier of the CompanyAndCard entry with the
// same index.
struct CarrierNameEnEntry {
    char16_t Name[EnglishNameUnits];
};
static_assert(sizeof(CarrierNameEnEntry) == 64);
static_assert(offsetof(CarrierNameEnEntry, Name) == 0);

// The English name of the CountryName entry with the same index.
struct CountryNameEnEntry {
    char16_t Name[EnglishNameUnits];
};
static_assert(sizeof(CountryNameEnEntry) == 64);
static_assert(offsetof(CountryNameEnEntry, Name) == 0);

// One time zone of the numbers that begin with Prefix: the calling code and
// the first digits of the national number, 1 to 9 digits, never beginning
// with 0, so that its value names it. Sorted by Prefix; the records of one
// prefix stand together, one per zone, in the source's order.
constexpr int TimeZonePrefixDigits = 9;
struct TimeZoneCodeRecord {
    std::uint32_t Prefix;
    std::uint16_t ZoneIndex;  // index of a TimeZoneNameEntry
    std::uint16_t Reserved;   // 0
};
static_assert(sizeof(TimeZoneCodeRecord) == 8);
static_assert(offsetof(TimeZoneCodeRecord, Prefix) == 0);
static_assert(offsetof(TimeZoneCodeRecord, ZoneIndex) == 4);
static_assert(offsetof(TimeZoneCodeRecord, Reserved) == 6);

// An IANA time zone name ("Asia/Shanghai").
struct TimeZoneNameEntry {
    char16_t Name[TimeZoneNameUnits];
};
static_assert(sizeof(TimeZoneNameEntry) == 64);
static_assert(offsetof(TimeZoneNameEntry, Name) == 0);

// What kind of number a national number without a place is.
enum NumberKindCode : std::uint8_t {
    TollFreeNumber = 1,
    SharedCostNumber = 2,
    PremiumRateNumber = 3,
    ShortNumber = 4,      // a valid short number
    EmergencyNumber = 5,  // an emergency number, which is short too
};
constexpr std::uint8_t LastNumberKindCode = EmergencyNumber;

// What calling a short number costs, where the source says.
enum NumberCostCode : std::uint8_t {
    UnknownCost = 0,
    TollFreeCost = 1,
    StandardRateCost = 2,
    PremiumRateCost = 3,
};
constexpr std::uint8_t LastNumberCostCode = PremiumRateCost;

// The national numbers of NumberDigits digits whose first PrefixDigits
// digits are Prefix (leading zeros counted by PrefixDigits) are of Kind.
// Sorted by NumberDigits, then PrefixDigits, then Prefix, with no two
// records alike in all three; the longest prefix that matches wins.
constexpr int NumberKindPrefixDigits = 9;
constexpr int NumberKindMaxDigits = 15;
struct NumberKindRecord {
    std::uint32_t Prefix;
    std::uint8_t PrefixDigits;  // 1 to 9
    std::uint8_t NumberDigits;  // PrefixDigits to 15
    std::uint8_t Kind;          // a NumberKindCode
    std::uint8_t Cost;          // a NumberCostCode
};
static_assert(sizeof(NumberKindRecord) == 8);
static_assert(offsetof(NumberKindRecord, Prefix) == 0);
static_assert(offsetof(NumberKindRecord, PrefixDigits) == 4);
static_assert(offsetof(NumberKindRecord, NumberDigits) == 5);
static_assert(offsetof(NumberKindRecord, Kind) == 6);
static_assert(offsetof(NumberKindRecord, Cost) == 7);

// The sort key of a NumberKindRecord.
constexpr std::uint64_t NumberKindKey(std::uint32_t numberDigits, std::uint32_t prefixDigits, std::uint32_t prefix) {
    return std::uint64_t{numberDigits} << 40 | std::uint64_t{prefixDigits} << 32 | prefix;
}

}  // namespace whereabouts
