#include "clean_number.h"

#include "query/number_classification.h"

namespace whereabouts::details {
namespace {

bool IsSeparator(char16_t c) {
    switch (c) {
        case u' ': case u'\t': case u'-': case u'.': case u'(': case u')':
        case u'[': case u']':
        case u'\u3000':                  // ideographic space
        case u'\uFF0D': case u'\uFF0E':  // fullwidth hyphen-minus, full stop
        case u'\uFF08': case u'\uFF09':  // fullwidth brackets
        case u'\uFF3B': case u'\uFF3D':  // fullwidth square brackets
        case u'\u2010': case u'\u2011': case u'\u2012': case u'\u2013': case u'\u2014':
            return true;
        default:
            return false;
    }
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t Ascii(char16_t c) {
    if (c >= u'\uFF10' && c <= u'\uFF19') return static_cast<char16_t>(u'0' + (c - u'\uFF10'));
    if (c == u'\uFF0B') return u'+';
    return c;
}

bool IsLower(char16_t c, char16_t lower) { return c == lower || c == lower - 32; }

// The units of the extension marker that begins at number[i], or 0.
std::size_t MarkerLength(const char16_t* number, std::size_t n, std::size_t i) {
    char16_t c = number[i];
    if (c == u'#' || c == u'\uFF03' || c == u'\u8F6C' || c == u'x' || c == u'X') return 1;
    if (i + 3 <= n && IsLower(number[i], u'e') && IsLower(number[i + 1], u'x') &&
        IsLower(number[i + 2], u't')) {
        return 3;
    }
    return 0;
}

// True when an extension begins at number[i]: a marker, then separators,
// an optional colon and digits only, up to the end.
bool IsExtension(const char16_t* number, std::size_t n, std::size_t i) {
    const std::size_t marker = MarkerLength(number, n, i);
    if (marker == 0) return false;
    std::size_t j = i + marker;
    while (j < n && (IsSeparator(number[j]) || number[j] == u':' || number[j] == u'\uFF1A')) ++j;
    std::size_t digits = 0;
    while (j < n && IsDigit(Ascii(number[j]))) ++j, ++digits;
    return digits > 0 && j == n;
}

// The position where a trunk 0 is missing in text: just after a home prefix
// the library strips, when what follows begins with 2 to 9 (area codes 2x
// to 9xx) or with 10 (Beijing). 1 and another digit is a mobile number, and
// 0 is a trunk 0 already there. -1 when nothing is missing.
long MissingTrunkZero(const char16_t* text) {
    // Every home prefix begins with 8, + or 0 and then 0 or 8: most numbers
    // need no closer look.
    const bool mayHavePrefix =
        text[0] == u'8' || text[0] == u'+' || (text[0] == u'0' && (text[1] == u'0' || text[1] == u'8'));
    if (!mayHavePrefix) return -1;
    const char16_t* rest = NormaliseNumber(text);
    if (rest == nullptr || rest == text) return -1;
    const bool landline = (rest[0] >= u'2' && rest[0] <= u'9') || (rest[0] == u'1' && rest[1] == u'0');
    return landline ? rest - text : -1;
}

// The units of a "tel:" prefix at the start of number (any case), or 0.
std::size_t TelPrefixLength(const char16_t* number, std::size_t n) {
    if (n >= 4 && IsLower(number[0], u't') && IsLower(number[1], u'e') && IsLower(number[2], u'l') &&
        number[3] == u':') {
        return 4;
    }
    return 0;
}

}  // namespace

const char16_t* CleanNumber(const char16_t* number, std::size_t n, char16_t* out, std::size_t* cleanLength) {
    // A tel: URI: its number runs from after the prefix to the first
    // parameter. That part is not NUL-terminated, so it is always copied.
    bool cut = false;
    if (const std::size_t tel = TelPrefixLength(number, n); tel > 0) {
        number += tel;
        n -= tel;
        for (std::size_t i = 0; i < n; ++i) {
            if (number[i] == u';') {
                n = i;
                break;
            }
        }
        cut = true;
    }
    // Most numbers are digits, perhaps after a plus: then only a trunk 0
    // may be missing.
    bool plain = true;
    for (std::size_t i = n > 0 && number[0] == u'+' ? 1 : 0; i < n && plain; ++i) plain = IsDigit(number[i]);
    std::size_t length = 0;
    if (plain) {
        if (!cut && MissingTrunkZero(number) < 0) {
            if (cleanLength != nullptr) *cleanLength = n;
            return number;
        }
        for (; length < n; ++length) out[length] = number[length];
    } else {
        // Separators go; an extension (after at least one digit) ends the
        // number; everything else is kept, made ASCII where it has a form.
        bool digitSeen = false;
        for (std::size_t i = 0; i < n; ++i) {
            const char16_t c = Ascii(number[i]);
            if (IsDigit(c)) {
                digitSeen = true;
            } else if (IsSeparator(c)) {
                continue;
            } else if (digitSeen && c != u'+' && IsExtension(number, n, i)) {
                break;
            }
            out[length++] = c;
        }
    }
    out[length] = 0;
    const long at = MissingTrunkZero(out);
    if (at >= 0) {
        for (std::size_t i = length + 1; i > static_cast<std::size_t>(at); --i) out[i] = out[i - 1];
        out[at] = u'0';
        ++length;
    }
    if (cleanLength != nullptr) *cleanLength = length;
    return out;
}

}  // namespace whereabouts::details
