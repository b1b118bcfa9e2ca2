// Joining the resolved names into the answer text.
#pragma once

#include <cstdint>

#include "query/number_classification.h"
#include "query/resolve_number.h"

namespace whereabouts {

// Stands between two parts of an answer: U+FF0C FULLWIDTH COMMA.
constexpr char16_t AnswerSeparator = u'\uFF0C';

// The room an answer is composed in. An answer is at most 13 names of 39
// units and 12 separators (519 units) and its NUL, so 1024 units never fill.
constexpr int WorkingTextUnits = 1024;

// The units ComposeAnswer writes at most: the longest answer and its NUL.
constexpr int ComposedAnswerUnits = 520;

// Writes the answer for slots 0 to slotCount-1 of the given kind into text,
// NUL-terminated, and nothing after the NUL (ComposedAnswerUnits at most):
//   Landline       the slots joined, without slot 0 when it equals slot 1;
//   Handset        slot 1 alone when it equals slot 0, else slot 0 and slot 1;
//   International  the slots joined.
void ComposeAnswer(const AnswerSlots& slots, NumberKind kind, std::int32_t slotCount,
                   char16_t* text) noexcept;

// Stands between two parts of an English answer: ", ".
constexpr char16_t EnglishAnswerSeparator[] = u", ";

// The English answer of the same resolution: the parts of ComposeAnswer's
// answer, in its order and chosen by its rules on the Chinese slots, each
// its English name, or the Chinese one where it has none, and joined by
// ", ". At most 13 names of 32 units (an English name) or 39 (a Chinese
// one) and 12 separators: within ComposedAnswerUnits.
void ComposeEnglishAnswer(const AnswerSlots& slots, const EnglishNames& english, NumberKind kind,
                          std::int32_t slotCount, char16_t* text) noexcept;

}  // namespace whereabouts
