// The clean-up applied to a number before it is looked up, so that numbers
// written as people write them get the answer of their plain form.
// GetWhereabouts itself takes numbers exactly as given.
#pragma once

#include <cstddef>

namespace whereabouts::details {

// The cleaned form of the n units of number, which is NUL-terminated: number
// itself when the clean-up changes nothing, else out (room for n + 2 units),
// NUL-terminated. The clean-up:
// - a "tel:" URI (any case) gives its number: the prefix goes, and so do
//   its parameters (";ext=...", ";phone-context=...");
// - blanks (space, TAB, U+3000), hyphens, dots and brackets, ASCII or
//   fullwidth (round and square), are removed wherever they stand;
// - fullwidth digits and U+FF0B FULLWIDTH PLUS SIGN become ASCII;
// - an extension at the end ("ext. 123", "ext123", "#123", "x123",
//   "X123", "转123") is dropped: its marker and the digits after it;
// - a landline written after the home prefix ("+86", "0086", "86", and the
//   other forms the library strips) without its trunk 0 gets the 0 back, so
//   "+86 755 1234 5678" becomes "+86075512345678" and "86 10 12345678"
//   becomes "86010...". Mobile numbers and anything else keep their digits.
// *length, when given, receives the units of the cleaned form.
const char16_t* CleanNumber(const char16_t* number, std::size_t n, char16_t* out,
                            std::size_t* length = nullptr);

}  // namespace whereabouts::details
