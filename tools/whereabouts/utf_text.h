// Conversions between the UTF-8 of the command line and the UTF-16 of the
// library.
#pragma once

#include <cstddef>

namespace whereabouts::command {

// Decodes n bytes of UTF-8 into out, which has room for n units (a UTF-8
// text never needs more UTF-16 units than it has bytes). Each ill-formed
// part (a maximal subpart of a sequence, or a stray byte) and each NUL byte
// becomes one U+FFFD. Returns the units written; *valid tells whether the
// bytes were well-formed UTF-8 without NUL.
std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t n, char16_t* out, bool* valid);

// Encodes a NUL-terminated UTF-16 text as UTF-8 into out, which has room for
// three bytes per unit. An unpaired surrogate becomes U+FFFD. Returns the
// bytes written; no NUL is appended.
std::size_t EncodeUtf8(const char16_t* units, char* out);

// The length of bytes[0, n) without a multi-byte sequence that the end cuts
// short, so that a text cut at n bytes ends on a character boundary.
std::size_t WholeCharacterPrefix(const unsigned char* bytes, std::size_t n);

}  // namespace whereabouts::command
