/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Decoding takes the sequence length
 * from the lead byte, gathers the continuation bytes, then tests the assembled value, and gives up
 * at the first fault. Both encoders share one loop, whose flag decides whether an unpaired
 * surrogate ends the work or is replaced.
 */
#include "utf_text.h"

namespace whereabouts::datatool {

bool DecodeUtf8(std::string_view in, std::u16string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < in.size()) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        char32_t cp;
        int extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // The range starts at C2 because C0 and C1 could only begin overlong forms of ASCII;
            // so the check after the loop needs no two-byte case.
            cp = b & 0x1F;
            extra = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            extra = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // Byte i exists, so the subtraction cannot wrap; a sequence cut off by the end of the
        // input stops here, before the loop would read past it.
        if (in.size() - i - 1 < static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char c = static_cast<unsigned char>(in[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give D83D and its low ten bits,
        // 0x200, give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += 1 + extra;
    }
    return true;
}

// Does no checking of its own: Encode passes it no surrogates. U+5317 takes the three-byte branch
// and becomes E5 8C 97.
static void AppendCodePoint(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

static bool Encode(std::u16string_view in, std::string& out, bool replace) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t u = in[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            AppendCodePoint(0x10000 + ((u - 0xD800) << 10) + (in[i + 1] - 0xDC00), out);
            // The low surrogate went out with the high one; without this step it would be met next
            // as unpaired.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            if (!replace) return false;
            AppendCodePoint(0xFFFD, out);
        } else {
            AppendCodePoint(u, out);
        }
    }
    return true;
}

bool EncodeUtf8(std::u16string_view in, std::string& out) { return Encode(in, out, false); }

std::string ToUtf8(std::u16string_view in) {
    std::string out;
    // The result can be ignored: with replace set, Encode has no path that fails.
    Encode(in, out, true);
    return out;
}

}  // namespace whereabouts::datatool
