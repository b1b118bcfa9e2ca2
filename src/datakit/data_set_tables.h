// A data set in memory: the name tables and the records of every table, and
// their conversion to and from the bytes of the data files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "query/table_records.h"

namespace whereabouts::datakit {

struct ProvinceNames {
    std::u16string Name;
    std::vector<std::u16string> Cities;  // index = CityIndex; empty = unused slot
};

struct CarrierNames {
    std::u16string Name;
    std::vector<std::u16string> CardTypes;  // index = CardTypeIndex; may hold empty names
};

struct NameTables {
    std::vector<ProvinceNames> Provinces;
    std::vector<CarrierNames> Carriers;
    std::vector<std::u16string> Countries;
};

// English names, index for index with the name tables; an empty name says
// that the source has none.
struct EnglishNameTables {
    std::vector<ProvinceNames> Provinces;  // Name and Cities, as in NameTables
    std::vector<std::u16string> Carriers;
    std::vector<std::u16string> Countries;
};

struct TimeZoneTables {
    std::vector<TimeZoneCodeRecord> Codes;  // sorted by prefix
    std::vector<std::u16string> Names;      // index = ZoneIndex
};

struct DataSetTables {
    NameTables Names;
    std::map<int, std::vector<HandSetCodeRecord>> HandSets;  // prefix -> records sorted by key
    std::vector<CityCodeRecord> CityCodes;
    std::vector<CountryCodeRecord> CountryCodes;

    // The optional tables, each there or not.
    bool HasEnglish = false;
    EnglishNameTables English;
    bool HasTimeZones = false;
    TimeZoneTables TimeZones;
    bool HasNumberKinds = false;
    std::vector<NumberKindRecord> NumberKinds;  // sorted by NumberKindKey
};

// File name -> bytes, for a whole data-set folder or part of one.
using DataSetFiles = std::map<std::string, std::vector<std::uint8_t>>;

constexpr int MaxHandSetFiles = 20;
constexpr int MaxProvinces = 256;
constexpr int MaxCarriers = 256;
constexpr int MaxCityCodeRecords = 16383;
constexpr int MaxCountryCodeRecords = 8191;
constexpr int HandSetKeyCount = 100000;
constexpr int AnswerSlotCount = 13;  // a landline answer: the province and 12 cities

extern const char* const FixedTableFiles[6];  // "AllFileInfo.dat", ...
// The optional tables beside them, in the order a fingerprint takes them:
// "ProvinceAndCityEn.dat", "CarrierNameEn.dat", "CountryNameEn.dat",
// "TimeZoneCode.dat", "TimeZoneName.dat", "NumberKind.dat".
extern const char* const OptionalTableFiles[6];
constexpr int MaxTimeZoneRecords = 262144;
constexpr int MaxTimeZoneNames = 65535;
constexpr int MaxNumberKindRecords = 65536;
// Zones of a prefix beyond this many are not shown by the hosts.
constexpr int MaxShownTimeZones = 48;

// "toll_free", "shared_cost", "premium_rate", "short", "emergency" for a
// NumberKindCode, "standard_rate" and the like for a NumberCostCode, "" for
// UnknownCost; null for a value that names none.
const char* NumberKindName(int kind);
const char* NumberCostName(int cost);

// The library takes a number for a mobile number only when it begins with 1
// and a digit 1 to 9, so only the handset prefixes 11 to 19 are ever looked
// up; a table of any other prefix can never answer.
constexpr bool IsReachablePrefix(int prefix) { return prefix >= 11 && prefix <= 19; }
// Why, for messages: "the library takes only numbers that begin with ...".
extern const char UnreachablePrefixReason[];

// "HandSetCode_13.dat" for prefix 13.
std::string HandSetFileName(int prefix);
// The prefix of a name of the form HandSetCode_NN.dat (NN 10 to 99), else 0.
int HandSetFilePrefix(const std::string& name);

// The complete set of data files, AllFileInfo included.
DataSetFiles EncodeDataSet(const DataSetTables& tables);
// The three English tables, as many entries as the name tables have.
DataSetFiles EncodeEnglishTables(const NameTables& names, const EnglishNameTables& english);
std::vector<std::uint8_t> EncodeProvinceAndCity(const std::vector<ProvinceNames>& provinces);
std::vector<std::uint8_t> EncodeCompanyAndCard(const std::vector<CarrierNames>& carriers);
std::vector<std::uint8_t> EncodeHandSetTable(const std::vector<HandSetCodeRecord>& records);

// The tables of a data-set folder that passed the check. Name lists keep
// every slot up to the last non-empty name or the last index a record uses,
// whichever is further, so that no used index is taken for a free one.
DataSetTables DecodeDataSet(const DataSetFiles& files);

// What a block answers, for lists: the place as an answer writes it (the
// province and the city joined by "，", or the city alone when both are the
// same), then the carrier and the card type when there is one.
std::string DescribeBlock(const NameTables& names, const HandSetCodeRecord& record);
// The seven digits of a block.
std::string BlockDigits(int prefix, int key);

// Whether a text is a time-zone name as the tables hold it: 1 to 32 ASCII
// letters, digits and "/_+-", neither beginning nor ending with "/".
bool IsTimeZoneName(const std::u16string& name);

// A name field: up to its first NUL or the end of the field.
std::u16string FieldName(const char16_t* field, int units);

}  // namespace whereabouts::datakit
