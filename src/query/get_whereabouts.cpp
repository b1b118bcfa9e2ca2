// The exported entry: resolves the number and composes the answer into the
// caller's buffer.
#include "whereabouts.h"

#include "dataset/data_set_retry.h"
#include "query/answer_number.h"
#include "query/compose_answer.h"
#include "query/indexed_answer.h"
#include "query/query_object.h"
#include "query/resolve_number.h"

static_assert(sizeof(WhereaboutsUnit) == sizeof(char16_t));
static_assert(whereabouts::ComposedAnswerUnits == WHEREABOUTS_MAX_WRITTEN_UNITS);

int whereabouts::AnswerNumber(const char16_t* number, char16_t* answer) noexcept {
    using namespace whereabouts;
    if (number == nullptr || answer == nullptr) return WHEREABOUTS_MISSING_POINTER;

    // The answer is emptied before the number is read: a buffer that begins
    // inside the number cuts it there.
    answer[0] = 0;

    // Every table of the answer comes from the one data set that answers
    // now, whatever a later opening does meanwhile. With its answer index,
    // one entry names the finished answer.
    const CQueryWhereabouts& query = AnsweringQueryObject();
    const AnswerIndexView& index = query.Answers;
    if (index.Landline != nullptr) return GiveIndexedAnswer16(index, IndexedAnswerId(index, NulText16{number}), answer);

    // Every slot starts as the empty text. Only its first unit needs
    // clearing: a slot is read no further than its NUL, and resolution
    // writes each slot it fills, NUL included.
    AnswerSlots slots;
    for (auto& slot : slots.Slots) slot[0] = 0;

    const Resolution resolution = ResolveNumber(query, number, &slots);
    if (!resolution.Answered) return WHEREABOUTS_NO_ANSWER;

    // Composed in one pass straight into the caller's buffer: the answer and
    // its NUL, and nothing after them. The number is no longer read by now
    // (resolution works on a copy of its key), so a buffer that overlaps it
    // changes nothing.
    ComposeAnswer(slots, resolution.Kind, resolution.SlotCount, answer);
    return WHEREABOUTS_ANSWERED;
}

extern "C" WHEREABOUTS_API int WHEREABOUTS_CALL GetWhereabouts(const WhereaboutsUnit* number,
                                                               WhereaboutsUnit* answer) {
    return whereabouts::AnswerNumber(reinterpret_cast<const char16_t*>(number),
                                     reinterpret_cast<char16_t*>(answer));
}
