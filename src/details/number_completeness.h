// Whether a number of this country has the digits its kind takes: a peer
// that checks numbers rejects a mobile number cut short or too long, or a
// landline without its whole subscriber number, however confidently the
// block or the area code answers it.
#pragma once

#include "query/query_object.h"

namespace whereabouts::details {

// WHEREABOUTS_COMPLETE_YES or ..._NO for a number answered as kind
// WHEREABOUTS_KIND_MOBILE or ..._LANDLINE, looked up as the NUL-terminated
// number (after any home-country prefix, only digits count as a number's):
//
// - a mobile number is complete at exactly 11 digits (a trunk 0 before it
//   not counted);
// - a landline is complete at the trunk 0, the area code that answered and
//   8 digits where the code has 3 digits with its 0 (010, 02x), 7 or 8
//   digits where it has 4 (0755).
//
// WHEREABOUTS_COMPLETE_NOT_JUDGED for any other kind: international numbers
// and numbers without an answer.
int JudgeCompleteness(const CQueryWhereabouts& query, const char16_t* number, int kind) noexcept;

}  // namespace whereabouts::details
