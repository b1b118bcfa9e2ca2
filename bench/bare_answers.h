// The bare baselines: the least code that gives the library's answer text
// for one class of number, over the same loaded tables. They check the
// digits a class needs, binary-search one table (the area-code and
// calling-code classes retry shorter codes as the rules demand) and copy the
// names straight into the answer. They know the class of their numbers and
// skip everything the library must do for numbers of other forms. A record
// whose index names no name gets no answer, as in the library.
#pragma once

#include <cstdint>

#include "query/table_records.h"

namespace whereabouts::bench {

struct BareTables {
    struct HandSetTable {
        const HandSetCodeRecord* Records = nullptr;
        std::int32_t Count = 0;
    };
    HandSetTable HandSets[100];  // by two-digit prefix
    const CityCodeRecord* CityCodes = nullptr;
    std::int32_t CityCodeCount = 0;
    const CountryCodeRecord* CountryCodes = nullptr;
    std::int32_t CountryCodeCount = 0;
    const ProvinceAndCityEntry* Provinces = nullptr;
    std::uint32_t ProvinceCount = 0;
    const CountryNameEntry* CountryNames = nullptr;
    std::uint32_t CountryNameCount = 0;
};

// The tables of the region the global query object points at.
BareTables TakeTables();

// Each returns 0 (answered) or 2 (no answer) and writes the answer and its
// NUL, as GetWhereabouts does.
int BareMobile(const BareTables& t, const char16_t* number, char16_t* answer) noexcept;
int BareLandline(const BareTables& t, const char16_t* number, char16_t* answer) noexcept;
int BareInternational(const BareTables& t, const char16_t* number, char16_t* answer) noexcept;
// Sends a number to the baseline its first units name; anything else gets
// no answer.
int BareAny(const BareTables& t, const char16_t* number, char16_t* answer) noexcept;

}  // namespace whereabouts::bench
