// The three searches over the sorted tables of the region. Each is a binary
// search over fixed-size records in place; the area-code and calling-code
// searches widen a hit to the whole run of records with the same code.
// With no region, or a table start that is null, nothing is found. Each
// reads the query object it is given: the one its call answers from.
#pragma once

#include <cstdint>

#include "query/number_classification.h"
#include "query/query_object.h"
#include "query/table_records.h"

namespace whereabouts {

// A run of adjacent records with equal code.
struct CodeRun {
    std::int32_t First;   // index of the run's first record
    std::int32_t Length;  // records in the run, at least 1
};

// The record for key (0 to 99999) in the handset table of prefix. 1 and a
// copy of the record in *record when found, else 0.
int FindHandSetRecord(const CQueryWhereabouts& query, HandsetPrefix prefix, std::int32_t key,
                      HandSetCodeRecord* record) noexcept;

// The handset table that FindHandSetRecord searches for prefix: its first
// record and its record count (the first directory entry of the prefix,
// within the handset area). 0 when there is none.
int HandSetTableOf(const CQueryWhereabouts& query, HandsetPrefix prefix, const HandSetCodeRecord** records,
                   std::int32_t* count) noexcept;

// The run of CityCode records for code. 1 and *run when found, else 0.
int FindCityCodeRun(const CQueryWhereabouts& query, std::int32_t code, CodeRun* run) noexcept;

// The run of CountryCode records of the longest calling code that begins
// key (up to 6 digits). 1 and *run when found, else 0.
int FindCountryCodeRun(const CQueryWhereabouts& query, const SearchKey& key, CodeRun* run) noexcept;

// The run of CountryCode records of exactly the calling code value. 1 and
// *run when found, else 0.
int FindCallingCodeRun(const CQueryWhereabouts& query, std::uint32_t value, CodeRun* run) noexcept;

// Records the CityCode and CountryCode searches may use: the count the
// summary record gives, never more than the table's planned size holds.
// 0 with no region.
std::int32_t CityCodeRecordCount(const CQueryWhereabouts& query) noexcept;
std::int32_t CountryCodeRecordCount(const CQueryWhereabouts& query) noexcept;

}  // namespace whereabouts
