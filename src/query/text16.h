// Small UTF-16 text and number helpers for the query path. They work on
// char16_t units only, read nothing past a terminating NUL or a given bound,
// and allocate nothing.
#pragma once

#include <cstdint>

namespace whereabouts {

// A digit is U+0030 to U+0039 and nothing else.
constexpr bool IsDigit16(char16_t unit) noexcept { return unit >= u'0' && unit <= u'9'; }

// Units before the terminating NUL.
inline int TextLength16(const char16_t* text) noexcept {
    int length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// Units before the terminating NUL, counted up to limit at most.
inline int TextLengthUpTo16(const char16_t* text, int limit) noexcept {
    int length = 0;
    while (length < limit && text[length] != 0) ++length;
    return length;
}

// True when text begins with the NUL-terminated prefix. Stops at the first
// unit that differs, so it never reads past the NUL of text.
inline bool BeginsWith16(const char16_t* text, const char16_t* prefix) noexcept {
    for (int i = 0; prefix[i] != 0; ++i) {
        if (text[i] != prefix[i]) return false;
    }
    return true;
}

// The unsigned decimal value of at most count units of text, ending at the
// first non-digit: "13x" gives 13, "x" gives 0. Callers keep count small
// enough (7 at most) that the value fits.
inline std::int32_t DecimalValue16(const char16_t* text, int count) noexcept {
    std::int32_t value = 0;
    for (int i = 0; i < count && IsDigit16(text[i]); ++i) value = value * 10 + (text[i] - u'0');
    return value;
}

// Units of a name in a field of fieldUnits: up to its first NUL or the end
// of the field, never into the next field.
inline int NameLength16(const char16_t* field, int fieldUnits) noexcept {
    int length = 0;
    while (length < fieldUnits && field[length] != 0) ++length;
    return length;
}

// Two NUL-terminated texts hold the same units (two empty texts are equal).
// Compares at most limit units, so an unterminated text stays in bounds.
inline bool SameText16(const char16_t* a, const char16_t* b, int limit) noexcept {
    for (int i = 0; i < limit; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

}  // namespace whereabouts
