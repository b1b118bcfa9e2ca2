// Resolving a number into names: classification, the search that suits its
// kind, and the names found written into the caller's slots.
#pragma once

#include <cstdint>

#include "query/answer_index.h"
#include "query/number_classification.h"
#include "query/query_object.h"
#include "query/table_searches.h"

namespace whereabouts {

constexpr int AnswerSlotCount = 13;
constexpr int AnswerSlotUnits = 40;

// Landline: slot 0 the province, slot i the i-th city of the area code.
// Handset: slot 0 the province, slot 1 the city.
// International: slot i the i-th country that uses the calling code.
// Each slot holds a NUL-terminated name of at most 39 units.
struct AnswerSlots {
    char16_t Slots[AnswerSlotCount][AnswerSlotUnits];
};
static_assert(sizeof(AnswerSlots) == 1040);

struct Resolution {
    bool Answered;
    NumberKind Kind;         // Invalid when nothing was left after normalising
    std::int32_t SlotCount;  // slots filled from slot 0; 0 unless Answered
};

// The slots of what a search found in the tables of query, as
// ResolveNumber fills them for the number it found it for: the number of
// slots filled, or 0 (and no slot written) when a name it names is not in
// the tables. The answer index is built through these, so that its answers
// are the searches' answers.
int FillHandsetSlots(const CQueryWhereabouts& query, const HandSetCodeRecord& record, AnswerSlots* slots) noexcept;
int FillLandlineSlots(const CQueryWhereabouts& query, const CodeRun& run, AnswerSlots* slots) noexcept;
int FillInternationalSlots(const CQueryWhereabouts& query, const CodeRun& run, AnswerSlots* slots) noexcept;

// Resolves number into slots, which the caller has cleared, from the tables
// of query. Writes only the slots it fills, and only when it answers;
// SlotCount never exceeds 13.
Resolution ResolveNumber(const CQueryWhereabouts& query, const char16_t* number,
                         AnswerSlots* slots) noexcept;

// The English names of the records a resolution found, in place in their
// tables: Fields[i] is the English name of slot i, up to its first NUL or
// its 32 units; null, or the empty text, where the name has none.
struct EnglishNames {
    const char16_t* Fields[AnswerSlotCount];
};

// The same as ResolveNumber, and the English names of the same records in
// *english (set for the slots filled, when answered). The Chinese names
// are those ResolveNumber gives.
Resolution ResolveNumberWithEnglish(const CQueryWhereabouts& query, const char16_t* number,
                                    AnswerSlots* slots, EnglishNames* english) noexcept;

// The resolution of the answer an answer index names by its source, filled
// from the records the source names as the searches fill them, with the
// English names of the same records in *english when english is not null.
// Not answered when the source names nothing.
Resolution ResolveSource(const CQueryWhereabouts& query, const AnswerSource& source, AnswerSlots* slots,
                         EnglishNames* english) noexcept;

}  // namespace whereabouts
