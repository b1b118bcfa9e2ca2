// A data set in memory: the name tables and the records of every table, and
// their conversion to and from the bytes of the data files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "query/table_records.h"

namespace whereabouts::datatool {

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

struct DataSetTables {
    NameTables Names;
    std::map<int, std::vector<HandSetCodeRecord>> HandSets;  // prefix -> records sorted by key
    std::vector<CityCodeRecord> CityCodes;
    std::vector<CountryCodeRecord> CountryCodes;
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

// A name field: up to its first NUL or the end of the field.
std::u16string FieldName(const char16_t* field, int units);

}  // namespace whereabouts::datatool
