// The whole query behind GetWhereabouts, for code inside the project that
// answers numbers without going through the export.
#pragma once

namespace whereabouts {

// GetWhereabouts on char16_t text: 0 answered, 1 a pointer missing, 2 no
// answer, with the same buffer contract.
int AnswerNumber(const char16_t* number, char16_t* answer) noexcept;

// The same answer in English (ComposeEnglishAnswer), with the same buffer
// contract.
int AnswerNumberInEnglish(const char16_t* number, char16_t* answer) noexcept;

}  // namespace whereabouts
