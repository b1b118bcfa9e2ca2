// Text conversions for tests: UTF-16 texts as UTF-8 for readable failure
// messages and output, UTF-8 test data as UTF-16 names and paths.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8_text.h"

namespace whereabouts::testing {

// UTF-8 of a UTF-16 text; a lone surrogate is shown as U+FFFD.
inline std::string Utf8(std::u16string_view text) {
    std::string out;
    whereabouts::text::Utf16ToUtf8(text, out, whereabouts::text::IllFormed::Replace);
    return out;
}

// UTF-16 from UTF-8, for names and paths: bytes that are no UTF-8 are kept
// as the platform layer keeps them in file names.
inline std::u16string Utf16(std::string_view text) {
    std::u16string out;
    whereabouts::text::Utf8ToUtf16(text, out, whereabouts::text::IllFormed::Escape);
    return out;
}

}  // namespace whereabouts::testing
