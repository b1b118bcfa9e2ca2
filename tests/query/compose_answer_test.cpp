// Joining slots into the answer text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/compose_answer.h"
#include "support/utf_text.h"

namespace whereabouts {
namespace {

struct ComposeCase {
    NumberKind Kind;
    std::vector<std::u16string> Slots;
    // Given to ComposeAnswer apart from Slots.size(), so a case can fill more slots than it asks
    // to be joined.
    std::int32_t SlotCount;
    std::u16string Answer;
};

// Takes at most AnswerSlotCount names; a longer name is cut to AnswerSlotUnits - 1 units.
AnswerSlots SlotsOf(const std::vector<std::u16string>& names) {
    // The zero fill supplies the terminators: u16string::copy writes none, and the cut keeps each
    // slot's last unit 0.
    AnswerSlots slots{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i].copy(slots.Slots[i], AnswerSlotUnits - 1);
    return slots;
}

constexpr auto Landline = NumberKind::Landline;
constexpr auto Handset = NumberKind::Handset;
constexpr auto International = NumberKind::International;

TEST(ComposeAnswer, JoinsSlotsByKind) {
    // A second slot equal to the first is dropped for Landline and Handset but kept for
    // International, where A and A stay two names.
    const ComposeCase cases[] = {
        {Landline, {u"X", u"Y", u"Z"}, 3, u"X\uFF0CY\uFF0CZ"},
        {Landline, {u"X", u"X", u"Z"}, 3, u"X\uFF0CZ"},
        {Landline, {u"X", u"X"}, 2, u"X"},
        {Landline, {u"X", u"XY"}, 2, u"X\uFF0CXY"},  // equal means every unit
        {Landline, {u"x", u"X"}, 2, u"x\uFF0CX"},    // no case folding
        {Handset, {u"X", u"Y"}, 2, u"X\uFF0CY"},
        {Handset, {u"X", u"X"}, 2, u"X"},
        {Handset, {u"X", u"Y", u"Z"}, 3, u"X\uFF0CY"},  // a third slot is never shown
        {International, {u"A"}, 1, u"A"},
        {International, {u"A", u"B"}, 2, u"A\uFF0CB"},
        {International, {u"A", u"A"}, 2, u"A\uFF0CA"},
        {International, {u"A", u"B", u"C"}, 2, u"A\uFF0CB"},  // only SlotCount slots
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Utf8(c.Answer));
        char16_t text[WorkingTextUnits] = {};
        ComposeAnswer(SlotsOf(c.Slots), c.Kind, c.SlotCount, text);
        EXPECT_EQ(std::u16string(text), c.Answer);
    }
}

TEST(ComposeAnswer, ThirteenFullSlotsMake519Units) {
    // 13 names of 39 units plus 12 separators: 13 * 39 + 12 = 519.
    const std::u16string name(AnswerSlotUnits - 1, u'n');
    const AnswerSlots slots = SlotsOf(std::vector<std::u16string>(AnswerSlotCount, name));
    char16_t text[WorkingTextUnits];
    // With no zeros beforehand, the 0 at 519 must come from ComposeAnswer, and the # at 520 shows
    // the unit after it was left alone.
    std::fill(std::begin(text), std::end(text), u'#');
    ComposeAnswer(slots, International, AnswerSlotCount, text);
    EXPECT_EQ(std::u16string(text).size(), 519u);
    EXPECT_EQ(text[519], 0);
    EXPECT_EQ(text[520], u'#');
}

}  // namespace
}  // namespace whereabouts
