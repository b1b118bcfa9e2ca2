// The parts of an answer, as the data set holds them: the kind of number,
// the province and its cities or the countries, and for a mobile block its
// carrier and card type, with the answer text itself. Read through the same
// searches and the same composition that GetWhereabouts uses.
#pragma once

#include <cstdint>

#include "query/indexed_answer.h"
#include "whereabouts_details.h"

namespace whereabouts::details {

// Fills every field of *details for a NUL-terminated number, looked up
// exactly as given. Returns details->result.
int DescribeNumber(const char16_t* number, WhereaboutsDetails* details) noexcept;

// The same for the answer that entry id of the answer index names, found
// at block (for a mobile number's carrier and card type).
int DescribeIndexedAnswer(std::uint32_t id, const IndexedBlock& block, WhereaboutsDetails* details) noexcept;

// Sets *details to "no answer": result 2, kind none, every text empty.
void ClearDetails(WhereaboutsDetails* details) noexcept;

}  // namespace whereabouts::details
