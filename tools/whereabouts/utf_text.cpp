/*
 * Converts between UTF-8 and UTF-16, putting U+FFFD in place of ill-formed input instead of
 * stopping. Decoding takes a byte count and also reports whether the input was valid, while
 * encoding runs to a NUL unit. WholeCharacterPrefix finds where a piece of UTF-8 can be cut
 * without splitting its last character.
 */
#include "utf_text.h"

namespace whereabouts::command {

namespace {

constexpr char16_t Replacement = 0xFFFD;

bool InRange(unsigned char b, unsigned char low, unsigned char high) {
    return b >= low && b <= high;
}

}  // namespace

// Writes at most n units: a sequence of up to three bytes gives one unit and four bytes give two.
// No NUL is added, so the caller needs the returned count.
std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t n, char16_t* out, bool* valid) {
    std::size_t at = 0;
    std::size_t units = 0;
    bool ok = true;
    while (at < n) {
        unsigned char b0 = bytes[at];
        if (b0 < 0x80) {
            // A zero unit would end the text early for a reader that stops at NUL, as EncodeUtf8
            // does, so it is replaced and counts as invalid.
            if (b0 == 0) {
                ok = false;
                out[units++] = Replacement;
            } else {
                out[units++] = b0;
            }
            ++at;
            continue;
        }
        // Length of the sequence and the range its second byte must lie in;
        // the bytes after the second are always 80 to BF.
        int length;
        unsigned char low = 0x80, high = 0xBF;
        if (InRange(b0, 0xC2, 0xDF)) {
            length = 2;
        } else if (b0 == 0xE0) {
            // A smaller second byte would be an overlong form of a code below U+0800; the F0 case
            // likewise excludes codes below U+10000.
            length = 3, low = 0xA0;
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
            // A stray continuation byte, C0, C1 or F5 and above cannot start a sequence, so it is
            // replaced alone.
            ok = false;
            out[units++] = Replacement;
            ++at;
            continue;
        }
        // The mask keeps the lead byte's payload bits. For E4 B8 AD it is 0F, leaving 4; the next
        // two bytes add six bits each and give U+4E2D.
        char32_t code = b0 & (0xFF >> (length + 1));
        int taken = 1;
        while (taken < length && at + taken < n) {
            unsigned char b = bytes[at + taken];
            bool fits = taken == 1 ? InRange(b, low, high) : InRange(b, 0x80, 0xBF);
            if (!fits) break;
            code = (code << 6) | (b & 0x3F);
            ++taken;
        }
        if (taken < length) {
            // The bytes taken so far are one ill-formed part; the byte that
            // did not fit starts the next.
            ok = false;
            out[units++] = Replacement;
        } else if (code >= 0x10000) {
            // U+1F600 leaves F600 here, which splits into D83D and DE00.
            code -= 0x10000;
            out[units++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[units++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[units++] = static_cast<char16_t>(code);
        }
        at += taken;
    }
    *valid = ok;
    return units;
}

// Needs room for three bytes per unit, and returns the length without writing a NUL.
std::size_t EncodeUtf8(const char16_t* units, char* out) {
    std::size_t at = 0;
    for (std::size_t i = 0; units[i] != 0; ++i) {
        char32_t code = units[i];
        // Reading the next unit stays inside the text, because this one is not the NUL. A
        // surrogate without its partner becomes U+FFFD.
        if (code >= 0xD800 && code <= 0xDBFF && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = Replacement;
        }
        if (code < 0x80) {
            out[at++] = static_cast<char>(code);
        } else if (code < 0x800) {
            out[at++] = static_cast<char>(0xC0 | (code >> 6));
            out[at++] = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out[at++] = static_cast<char>(0xE0 | (code >> 12));
            out[at++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out[at++] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Four bytes for the two units of a pair: still within three per unit.
            out[at++] = static_cast<char>(0xF0 | (code >> 18));
            out[at++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out[at++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out[at++] = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return at;
}

// Steps back over the trailing continuation bytes to their lead and compares the length it
// promises with what is there. For 41 E4 B8 the lead E4 promises three bytes but has two, so the
// result is 1.
std::size_t WholeCharacterPrefix(const unsigned char* bytes, std::size_t n) {
    std::size_t start = n;
    std::size_t continuations = 0;
    while (continuations < 3 && start > 0 && (bytes[start - 1] & 0xC0) == 0x80) {
        --start;
        ++continuations;
    }
    // Without a lead byte there is no character to hold back, so all n bytes count.
    if (start == 0) return n;
    unsigned char lead = bytes[start - 1];
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > 1 && length > continuations + 1) return start - 1;
    return n;
}

}  // namespace whereabouts::command
