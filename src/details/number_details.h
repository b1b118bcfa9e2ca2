// The parts of an answer, as the data set holds them: the kind of number,
// the province and its cities or the countries, and for a mobile block its
// carrier and card type, with the answer text itself; on request the same
// in English and the number's time zones; and the kind of a national number
// without a place. Read through the same searches and the same composition
// that GetWhereabouts uses.
#pragma once

#include <cstdint>

#include "query/indexed_answer.h"
#include "query/query_object.h"
#include "whereabouts_details.h"

namespace whereabouts::details {

// Fills every field of *details for a NUL-terminated number, looked up
// exactly as given; parts: WHEREABOUTS_DETAILS_ENGLISH and
// WHEREABOUTS_DETAILS_TIME_ZONES, what to fill beyond the Chinese answer
// (other bits are ignored). Returns details->result.
int DescribeNumber(const char16_t* number, unsigned parts, WhereaboutsDetails* details) noexcept;

// Whether the answer index of query describes numbers with these parts:
// there is an index, and it holds English answers if English is asked for and the data
// set has English names.
bool IndexDescribes(const CQueryWhereabouts& query, unsigned parts) noexcept;

// The same as DescribeNumber for number, from query, when entry id of its
// answer index names its answer, found at block (for a mobile number's carrier and card
// type); for parts that IndexDescribes.
int DescribeIndexedAnswer(const CQueryWhereabouts& query, const char16_t* number, std::uint32_t id,
                          const IndexedBlock& block, unsigned parts, WhereaboutsDetails* details) noexcept;

// Sets *details to "no answer": result 2, kind none, every text empty.
void ClearDetails(WhereaboutsDetails* details) noexcept;

}  // namespace whereabouts::details
