/*
 * Converts text between UTF-8 and UTF-16 in buffers and strings. One helper reads a UTF-8 sequence
 * and checks it strictly, another writes a code point as UTF-8, and both directions are built on
 * them. The overloads that take lengths do the work and apply the caller's mode to ill-formed
 * input; the string and NUL-terminated overloads size the buffer or keep room for the terminator,
 * then pass on the result. A second pair of converters takes no mode and no room: it replaces what
 * is ill-formed and relies on the caller for a large enough buffer.
 */
#include "platform/utf8_text.h"

#include <cstring>

namespace whereabouts::text {

namespace {

constexpr char16_t Replacement = 0xFFFD;

inline bool InRange(unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; }

inline bool IsHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The character at bytes[at] (at < n), or the ill-formed part there: the
// longest start of a well-formed sequence (at least one byte), so that the
// byte that did not fit starts the next part.
struct Character {
    // 0 when the part is ill-formed, so WellFormed must be looked at first.
    char32_t Code;
    std::size_t Length;
    bool WellFormed;
};

// The bytes E2 82 41 show the ill-formed case: E2 asks for three bytes, 82 fits, 41 does not, so
// the result has length 2 and 41 is read next as a character of its own.
inline Character Next(const unsigned char* bytes, std::size_t at, std::size_t n) {
    unsigned char b0 = bytes[at];
    if (b0 < 0x80) return {b0, 1, true};
    // Length of the sequence and the range its second byte must lie in; the
    // bytes after the second are always 80 to BF.
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out, as they could only begin overlong forms of ASCII; they end in the
    // last branch.
    if (InRange(b0, 0xC2, 0xDF)) {
        length = 2;
    } else if (b0 == 0xE0) {
        length = 3, low = 0xA0;  // no overlong forms
    } else if (b0 == 0xED) {
        length = 3, high = 0x9F;  // no encoded surrogates
    } else if (InRange(b0, 0xE1, 0xEF)) {
        length = 3;
    } else if (b0 == 0xF0) {
        length = 4, low = 0x90;
    } else if (InRange(b0, 0xF1, 0xF3)) {
        length = 4;
    } else if (b0 == 0xF4) {
        length = 4, high = 0x8F;  // nothing above U+10FFFF
    } else {
        // A stray continuation byte, C0, C1 or F5 to FF starts nothing, so it is a part of its
        // own.
        return {0, 1, false};
    }
    // Keeps the payload bits of the first byte: the mask is 1F, 0F or 07 for a length of 2, 3 or
    // 4.
    char32_t code = b0 & (0xFF >> (length + 1));
    std::size_t taken = 1;
    while (taken < length && at + taken < n) {
        unsigned char b = bytes[at + taken];
        bool fits = taken == 1 ? InRange(b, low, high) : InRange(b, 0x80, 0xBF);
        if (!fits) break;
        code = (code << 6) | (b & 0x3F);
        ++taken;
    }
    // Also reached when the input ends inside a sequence.
    if (taken < length) return {0, taken, false};
    return {code, taken, true};
}

// Writes one code point (or one byte 80 to FF taken as it is, for Escape);
// the bytes written.
inline std::size_t Put(char32_t code, char* out) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

}  // namespace

std::size_t Utf8ToUtf16(const char* in, std::size_t n, char16_t* out, std::size_t room, IllFormed mode) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    std::size_t units = 0;
    for (std::size_t at = 0; at < n;) {
        Character c = Next(bytes, at, n);
        if (c.WellFormed) {
            if (c.Code >= 0x10000) {
                // units never exceeds room, so the subtraction cannot wrap.
                if (room - units < 2) return Failed;
                // U+1F600 leaves F600 here, which gives the pair D83D DE00.
                char32_t v = c.Code - 0x10000;
                out[units++] = static_cast<char16_t>(0xD800 + (v >> 10));
                out[units++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            } else {
                if (units == room) return Failed;
                out[units++] = static_cast<char16_t>(c.Code);
            }
        } else if (mode == IllFormed::Replace) {
            if (units == room) return Failed;
            out[units++] = Replacement;
        } else if (mode == IllFormed::Escape) {
            // Every byte of an ill-formed part is 80 to FF.
            if (room - units < c.Length) return Failed;
            // The part E2 82 becomes DCE2 DC82, lone low surrogates that well-formed UTF-8 never
            // yields, so Utf16ToUtf8 in the same mode can restore the bytes.
            for (std::size_t k = 0; k < c.Length; ++k) out[units++] = static_cast<char16_t>(0xDC00 + bytes[at + k]);
        } else {
            return Failed;
        }
        at += c.Length;
    }
    return units;
}

std::size_t Utf16ToUtf8(const char16_t* in, std::size_t n, char* out, std::size_t room, IllFormed mode) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t code = in[i];
        char one[4];
        std::size_t length;
        if (IsHigh(code) && i + 1 < n && IsLow(in[i + 1])) {
            // The increment takes the low surrogate along, so the loop does not meet it again as a
            // lone one.
            length = Put(0x10000 + ((code - 0xD800) << 10) + (in[++i] - 0xDC00), one);
        } else if (IsHigh(code) || IsLow(code)) {
            if (mode == IllFormed::Replace) {
                length = Put(Replacement, one);
            } else if (mode == IllFormed::Escape && code >= 0xDC80 && code <= 0xDCFF) {
                // Written directly, because Put would encode a value from 80 to FF as two bytes.
                one[0] = static_cast<char>(code - 0xDC00);
                length = 1;
            } else {
                return Failed;
            }
        } else {
            length = Put(code, one);
        }
        // Checked before copying, so a character is never written in part.
        if (room - bytes < length) return Failed;
        std::memcpy(out + bytes, one, length);
        bytes += length;
    }
    return bytes;
}

bool Utf8ToUtf16(std::string_view in, std::u16string& out, IllFormed mode) {
    // One unit per byte is enough: even a four-byte sequence gives only two units, so room cannot
    // run out.
    out.resize(in.size());
    std::size_t units = Utf8ToUtf16(in.data(), in.size(), out.data(), out.size(), mode);
    if (units == Failed) return false;
    out.resize(units);
    return true;
}

bool Utf16ToUtf8(std::u16string_view in, std::string& out, IllFormed mode) {
    // A single unit takes at most three bytes, and a surrogate pair four for its two units.
    out.resize(in.size() * 3);
    std::size_t bytes = Utf16ToUtf8(in.data(), in.size(), out.data(), out.size(), mode);
    if (bytes == Failed) return false;
    out.resize(bytes);
    return true;
}

bool Utf8ToUtf16(const char* in, char16_t* out, std::size_t room, IllFormed mode) {
    // Without this, room - 1 would wrap to a huge value.
    if (room == 0) return false;
    std::size_t units = Utf8ToUtf16(in, std::strlen(in), out, room - 1, mode);
    if (units == Failed) return false;
    out[units] = 0;
    return true;
}

bool Utf16ToUtf8(const char16_t* in, char* out, std::size_t room, IllFormed mode) {
    if (room == 0) return false;
    std::size_t n = 0;
    while (in[n] != 0) ++n;
    std::size_t bytes = Utf16ToUtf8(in, n, out, room - 1, mode);
    if (bytes == Failed) return false;
    out[bytes] = 0;
    return true;
}

// out must hold n units, since no room is checked. A zero byte counts as invalid and is replaced,
// so the result contains no zero unit.
std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t n, char16_t* out, bool* valid) {
    std::size_t at = 0;
    std::size_t units = 0;
    bool ok = true;
    while (at < n) {
        unsigned char b0 = bytes[at];
        if (b0 < 0x80 && b0 != 0) {
            out[units++] = b0;
            ++at;
            continue;
        }
        Character c = Next(bytes, at, n);
        if (!c.WellFormed || c.Code == 0) {
            ok = false;
            out[units++] = Replacement;
        } else if (c.Code >= 0x10000) {
            char32_t v = c.Code - 0x10000;
            out[units++] = static_cast<char16_t>(0xD800 + (v >> 10));
            out[units++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out[units++] = static_cast<char16_t>(c.Code);
        }
        at += c.Length;
    }
    *valid = ok;
    return units;
}

std::size_t EncodeUtf8(const char16_t* units, char* out) {
    std::size_t at = 0;
    for (std::size_t i = 0; units[i] != 0; ++i) {
        char32_t code = units[i];
        // Reading one unit ahead stays in bounds: units[i] is not the terminator, so at worst the
        // next one is, and that is no low surrogate.
        if (IsHigh(code) && IsLow(units[i + 1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (IsHigh(code) || IsLow(code)) {
            code = Replacement;
        }
        // A pair's four bytes stay within three per unit.
        at += Put(code, out + at);
    }
    return at;
}

// Gives the length to convert now when a block may end inside a character. For 41 E2 82 it steps
// back over 82, finds that E2 needs three bytes and has two, and returns 1. The result is 0 when
// the block holds only the start of one character.
std::size_t WholeCharacterPrefix(const unsigned char* bytes, std::size_t n) {
    std::size_t start = n;
    std::size_t continuations = 0;
    while (continuations < 3 && start > 0 && (bytes[start - 1] & 0xC0) == 0x80) {
        --start;
        ++continuations;
    }
    // Nothing but continuation bytes, or no bytes at all: there is no first byte to hold back.
    if (start == 0) return n;
    unsigned char lead = bytes[start - 1];
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > 1 && length > continuations + 1) return start - 1;
    return n;
}

}  // namespace whereabouts::text
