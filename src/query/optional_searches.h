// Searches of the optional tables, in place and without allocating: the
// time zones of a number's longest matching prefix, the kind of a national
// number without a place, and the English name of a carrier. With no
// region, or a table the data set lacks, nothing is found.
#pragma once

#include <cstdint>

#include "query/query_object.h"
#include "query/table_records.h"
#include "query/table_searches.h"

namespace whereabouts {

// The run of TimeZoneCode records of the longest prefix (up to 9 digits) of
// the digits, which begin with a calling code. 1 and *run when found.
int FindTimeZoneRun(const CQueryWhereabouts& query, const char16_t* digits, int length, CodeRun* run) noexcept;

// The name of time zone i of TimeZoneName, with its length in units; null
// when i names no entry.
const char16_t* TimeZoneNameOf(const CQueryWhereabouts& query, std::uint32_t i, int* units) noexcept;

// The NumberKind record of the longest prefix of a national number of
// length digits (1 to 15). 1 and *record when found.
int FindNumberKind(const CQueryWhereabouts& query, const char16_t* digits, int length, NumberKindRecord* record) noexcept;

// The English name of carrier k, with its length in units; null when the
// data set has none for it.
const char16_t* CarrierNameEnOf(const CQueryWhereabouts& query, std::uint32_t k, int* units) noexcept;

}  // namespace whereabouts
