#include "query/compose_answer.h"

#include "query/table_records.h"
#include "query/text16.h"

namespace whereabouts {
namespace {

// Appends text to the answer under construction. A slot contributes at most
// 39 units, so 13 slots and 12 separators stay within 520 units.
struct AnswerText {
    char16_t* Units;
    int Length;

    // One pass: the slot's text ends at its NUL, or after 39 units.
    void AppendSlot(const char16_t* slot) noexcept {
        for (int u = 0; u < AnswerSlotUnits - 1 && slot[u] != 0; ++u) Units[Length++] = slot[u];
    }
    void AppendSeparator() noexcept { Units[Length++] = AnswerSeparator; }
};

// Slots first to last, one separator between each two neighbours.
void JoinSlots(const AnswerSlots& slots, int first, int last, AnswerText* answer) noexcept {
    for (int i = first; i <= last; ++i) {
        if (i > first) answer->AppendSeparator();
        answer->AppendSlot(slots.Slots[i]);
    }
}

bool SameSlot(const AnswerSlots& slots, int a, int b) noexcept {
    return SameText16(slots.Slots[a], slots.Slots[b], AnswerSlotUnits);
}

// The parts an answer shows: slots first to last.
struct ShownSlots {
    int First;
    int Last;
};

ShownSlots ShownSlotsOf(const AnswerSlots& slots, NumberKind kind, int count) noexcept {
    switch (kind) {
        case NumberKind::Landline: return {SameSlot(slots, 0, 1) ? 1 : 0, count - 1};
        // Only slots 0 and 1 are ever shown.
        case NumberKind::Handset: return {SameSlot(slots, 0, 1) ? 1 : 0, 1};
        case NumberKind::International: return {0, count - 1};
        default: return {0, -1};
    }
}

}  // namespace

void ComposeEnglishAnswer(const AnswerSlots& slots, const EnglishNames& english, NumberKind kind,
                          std::int32_t slotCount, char16_t* text) noexcept {
    const int count = slotCount < 0 ? 0 : (slotCount > AnswerSlotCount ? AnswerSlotCount : slotCount);
    const ShownSlots shown = ShownSlotsOf(slots, kind, count);
    int length = 0;
    for (int i = shown.First; i <= shown.Last; ++i) {
        if (i > shown.First) {
            text[length++] = EnglishAnswerSeparator[0];
            text[length++] = EnglishAnswerSeparator[1];
        }
        const char16_t* field = english.Fields[i];
        if (field != nullptr && field[0] != 0) {
            for (int u = 0; u < EnglishNameUnits && field[u] != 0; ++u) text[length++] = field[u];
        } else {
            const char16_t* part = slots.Slots[i];
            for (int u = 0; u < AnswerSlotUnits - 1 && part[u] != 0; ++u) text[length++] = part[u];
        }
    }
    text[length] = 0;
}

void ComposeAnswer(const AnswerSlots& slots, NumberKind kind, std::int32_t slotCount,
                   char16_t* text) noexcept {
    AnswerText answer{text, 0};
    // Resolution never fills more slots than there are; stay inside them all
    // the same.
    const int count = slotCount < 0 ? 0 : (slotCount > AnswerSlotCount ? AnswerSlotCount : slotCount);

    switch (kind) {
        case NumberKind::Landline:
            if (SameSlot(slots, 0, 1)) {
                JoinSlots(slots, 1, count - 1, &answer);
            } else {
                JoinSlots(slots, 0, count - 1, &answer);
            }
            break;
        case NumberKind::Handset:
            // Only slots 0 and 1 are ever shown.
            if (SameSlot(slots, 0, 1)) {
                answer.AppendSlot(slots.Slots[1]);
            } else {
                JoinSlots(slots, 0, 1, &answer);
            }
            break;
        case NumberKind::International:
            JoinSlots(slots, 0, count - 1, &answer);
            break;
        default:
            break;
    }
    text[answer.Length] = 0;
}

}  // namespace whereabouts
