// Conversions between the UTF-8 of source files and the UTF-16 of the tables,
// through the project's one converter.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8_text.h"

namespace whereabouts::datakit {

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). False, with out unspecified, on any invalid sequence.
inline bool DecodeUtf8(std::string_view in, std::u16string& out) {
    return text::Utf8ToUtf16(in, out, text::IllFormed::Fail);
}

// Encodes UTF-16 as UTF-8. False on an unpaired surrogate.
inline bool EncodeUtf8(std::u16string_view in, std::string& out) {
    return text::Utf16ToUtf8(in, out, text::IllFormed::Fail);
}

// UTF-8 for messages: unpaired surrogates become U+FFFD.
inline std::string ToUtf8(std::u16string_view in) {
    std::string out;
    text::Utf16ToUtf8(in, out, text::IllFormed::Replace);
    return out;
}

}  // namespace whereabouts::datakit
