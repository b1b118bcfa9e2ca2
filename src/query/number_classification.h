// Bringing a number into national form and sorting it into a kind. Both
// operations work on the text alone, read it in place and never touch the
// tables.
#pragma once

#include <cstdint>

namespace whereabouts {

enum class NumberKind : std::int32_t {
    Invalid = -1,       // text missing or empty, or the key holds a non-digit
    Unclassified = 0,   // no rule matched; gets no answer
    Landline = 1,       // trunk digit 0 followed by an area code
    Handset = 2,        // two-digit handset prefix, then the five-digit key
    International = 5,  // "+" or "00" followed by a calling code
};

// The longest key any kind takes (Unclassified: 7 units).
constexpr int SearchKeyUnits = 7;

// The part of the number a table is searched with: at most 7 units,
// NUL-terminated. Digits only after classification, unless Invalid.
struct SearchKey {
    char16_t Units[SearchKeyUnits + 1];
    std::int32_t Length;
};

// The value of the first two digits of a mobile number (13 for 13...);
// 0 unless a handset rule matched.
using HandsetPrefix = std::int32_t;

struct ClassifiedNumber {
    NumberKind Kind;
    SearchKey Key;
    HandsetPrefix Prefix;
};

// Skips a leading home-country prefix ("86" in a text of 9 or more units,
// "+86", "086", "0086" or "00186"). Returns the position just after it in
// the same text, or null when nothing is left.
const char16_t* NormaliseNumber(const char16_t* number) noexcept;

// Sorts the remainder of NormaliseNumber into its kind, key and prefix.
ClassifiedNumber ClassifyNumber(const char16_t* text) noexcept;

}  // namespace whereabouts
