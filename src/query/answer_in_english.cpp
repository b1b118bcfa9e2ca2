// The answer of a number in English: the same resolution as GetWhereabouts,
// the English names of the records it found.
#include "dataset/data_set_retry.h"
#include "query/answer_number.h"
#include "query/compose_answer.h"
#include "query/indexed_answer.h"
#include "query/query_object.h"
#include "query/resolve_number.h"
#include "whereabouts.h"

namespace whereabouts {

int AnswerNumberInEnglish(const char16_t* number, char16_t* answer) noexcept {
    if (number == nullptr || answer == nullptr) return WHEREABOUTS_MISSING_POINTER;
    answer[0] = 0;
    // With English answers in the answer index, one entry names the
    // finished answer.
    const CQueryWhereabouts& query = AnsweringQueryObject();
    const AnswerIndexView& index = query.Answers;
    if (index.Landline != nullptr && index.Answers[EnglishAnswers] != nullptr)
        return GiveIndexedAnswer16(index, IndexedAnswerId(index, NulText16{number}), answer, EnglishAnswers);
    AnswerSlots slots;
    for (auto& slot : slots.Slots) slot[0] = 0;
    EnglishNames english;
    const Resolution resolution = ResolveNumberWithEnglish(query, number, &slots, &english);
    if (!resolution.Answered) return WHEREABOUTS_NO_ANSWER;
    ComposeEnglishAnswer(slots, english, resolution.Kind, resolution.SlotCount, answer);
    return WHEREABOUTS_ANSWERED;
}

}  // namespace whereabouts
