// Conversions between the UTF-8 of source files and the UTF-16 of the tables.
#pragma once

#include <string>
#include <string_view>

namespace whereabouts::datatool {

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). False, with out unspecified, on any invalid sequence.
bool DecodeUtf8(std::string_view in, std::u16string& out);

// Encodes UTF-16 as UTF-8. False on an unpaired surrogate.
bool EncodeUtf8(std::u16string_view in, std::string& out);

// UTF-8 for messages: unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view in);

}  // namespace whereabouts::datatool
