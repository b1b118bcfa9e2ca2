/*
 * Copies folder text into a caller's UTF-16 buffer.
 */
#include "test_folders.h"

namespace whereabouts::fixture {

void SetFolder(char16_t* folder, const std::u16string& text) {
    // Strictly less keeps one unit for the terminator; failure returns before any write.
    ASSERT_LT(text.size(), static_cast<std::size_t>(platform::MaxPathUnits));
    for (std::size_t i = 0; i < text.size(); ++i) folder[i] = text[i];
    folder[text.size()] = 0;
}

}  // namespace whereabouts::fixture
