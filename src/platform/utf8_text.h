// The one conversion between UTF-8 and UTF-16, for the platform layer, the
// tools and the tests. The core works in UTF-16 and needs none of it.
//
// Bounds that callers size their buffers by: UTF-8 never needs more UTF-16
// units than it has bytes, and UTF-16 never more than three UTF-8 bytes per
// unit, whatever the mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace whereabouts::text {

// What becomes of an ill-formed part: bytes that are no UTF-8 (overlong
// forms, encoded surrogates, values above U+10FFFF, stray or cut-short
// sequences), or a lone surrogate in UTF-16.
enum class IllFormed {
    Fail,     // the conversion fails
    Replace,  // each maximal ill-formed part becomes U+FFFD
    Escape,   // lossless, for file names: each byte 80 to FF that is not part
              // of a character becomes the lone surrogate U+DC80 to U+DCFF,
              // and those surrogates become their byte again; any other lone
              // surrogate fails
};

// A result of the buffer conversions below that says they failed: an
// ill-formed part under Fail (or a surrogate that Escape cannot write), or
// more output than room.
constexpr std::size_t Failed = static_cast<std::size_t>(-1);

// Converts n bytes (NULs included) into out, which has room units; no NUL
// is appended. The number of units written, or Failed.
std::size_t Utf8ToUtf16(const char* in, std::size_t n, char16_t* out, std::size_t room, IllFormed mode);

// Converts n units (NULs included) into out, which has room bytes; no NUL is
// appended. The number of bytes written, or Failed.
std::size_t Utf16ToUtf8(const char16_t* in, std::size_t n, char* out, std::size_t room, IllFormed mode);

// The same into a string; false when the conversion fails, out then
// unspecified.
bool Utf8ToUtf16(std::string_view in, std::u16string& out, IllFormed mode);
bool Utf16ToUtf8(std::u16string_view in, std::string& out, IllFormed mode);

// Converts a NUL-terminated text into a NUL-terminated one in a buffer of
// room elements; false when it fails or does not fit with its NUL.
bool Utf8ToUtf16(const char* in, char16_t* out, std::size_t room, IllFormed mode);
bool Utf16ToUtf8(const char16_t* in, char* out, std::size_t room, IllFormed mode);

// ---- For streams of lines (the command's loop) ---------------------------

// Decodes n bytes of UTF-8 into out, which has room for n units. Each
// ill-formed part (a maximal subpart of a sequence, or a stray byte) and each
// NUL byte becomes one U+FFFD, so that the result holds no NUL. Returns the
// units written; *valid tells whether the bytes were well-formed UTF-8
// without NUL.
std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t n, char16_t* out, bool* valid);

// Encodes a NUL-terminated UTF-16 text as UTF-8 into out, which has room for
// three bytes per unit. An unpaired surrogate becomes U+FFFD. Returns the
// bytes written; no NUL is appended.
std::size_t EncodeUtf8(const char16_t* units, char* out);

// The length of bytes[0, n) without a multi-byte sequence that the end cuts
// short, so that a text cut at n bytes ends on a character boundary.
std::size_t WholeCharacterPrefix(const unsigned char* bytes, std::size_t n);

}  // namespace whereabouts::text
