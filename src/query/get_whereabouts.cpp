// The exported entry: resolves the number, composes the answer and copies
// it into the caller's buffer.
#include "whereabouts.h"

#include "query/compose_answer.h"
#include "query/resolve_number.h"

static_assert(sizeof(WhereaboutsUnit) == sizeof(char16_t));

extern "C" WHEREABOUTS_API int WHEREABOUTS_CALL GetWhereabouts(const WhereaboutsUnit* number,
                                                               WhereaboutsUnit* answer) {
    using namespace whereabouts;
    if (number == nullptr || answer == nullptr) return WHEREABOUTS_MISSING_POINTER;

    // The answer is emptied before the number is read: a buffer that begins
    // inside the number cuts it there.
    answer[0] = 0;

    AnswerSlots slots{};
    char16_t text[WorkingTextUnits]{};

    const Resolution resolution =
        ResolveNumber(reinterpret_cast<const char16_t*>(number), &slots);
    if (resolution.Answered) ComposeAnswer(slots, resolution.Kind, resolution.SlotCount, text);

    // The answer and its NUL, and nothing after them: 520 units at most.
    for (int i = 0; i < WHEREABOUTS_MAX_WRITTEN_UNITS; ++i) {
        answer[i] = static_cast<WhereaboutsUnit>(text[i]);
        if (text[i] == 0) break;
    }
    return resolution.Answered ? WHEREABOUTS_ANSWERED : WHEREABOUTS_NO_ANSWER;
}
