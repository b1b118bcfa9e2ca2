#include "details/number_details.h"

#include "dataset/data_set_retry.h"
#include "platform/utf8_text.h"
#include "query/compose_answer.h"
#include "query/number_classification.h"
#include "query/query_object.h"
#include "query/resolve_number.h"
#include "query/table_searches.h"
#include "query/text16.h"

namespace whereabouts::details {
namespace {

static_assert(AnswerSlotUnits * 3 <= WHEREABOUTS_DETAILS_NAME_BYTES, "a slot as UTF-8 and its NUL");
static_assert((ComposedAnswerUnits - 1) * 3 < WHEREABOUTS_DETAILS_ANSWER_BYTES, "an answer as UTF-8");
static_assert(WHEREABOUTS_DETAILS_MAX_COUNTRIES == AnswerSlotCount);
static_assert(WHEREABOUTS_DETAILS_MAX_CITIES == AnswerSlotCount - 1);

// A NUL-terminated slot as NUL-terminated UTF-8.
void EncodeName(const char16_t* slot, char* out) { out[text::EncodeUtf8(slot, out)] = 0; }

// A name field, which may fill its field without a NUL, as UTF-8.
template <int Units>
void EncodeField(const char16_t (&field)[Units], char* out) {
    static_assert(Units * 3 < WHEREABOUTS_DETAILS_NAME_BYTES);
    char16_t name[Units + 1];
    const int length = NameLength16(field, Units);
    for (int i = 0; i < length; ++i) name[i] = field[i];
    name[length] = 0;
    EncodeName(name, out);
}

// The carrier and card type of a mobile number's block record.
void DescribeCarrier(const CQueryWhereabouts& query, const char16_t* number,
                     WhereaboutsDetails* details) {
    const char16_t* rest = NormaliseNumber(number);
    if (rest == nullptr) return;
    const ClassifiedNumber c = ClassifyNumber(rest);
    if (c.Kind != NumberKind::Handset || c.Key.Length < 5) return;
    HandSetCodeRecord record;
    if (!FindHandSetRecord(query, c.Prefix, DecimalValue16(c.Key.Units, 5), &record)) return;
    if (query.CompanyAndCardTable == nullptr) return;
    if (record.CarrierIndex >= query.CompanyAndCardSize / sizeof(CompanyAndCardEntry)) return;
    const CompanyAndCardEntry& entry = query.CompanyAndCardTable[record.CarrierIndex];
    EncodeField(entry.CarrierName, details->carrier);
    if (record.CardTypeIndex < CardTypesPerCarrier)
        EncodeField(entry.CardTypeNames[record.CardTypeIndex], details->card_type);
}

}  // namespace

void ClearDetails(WhereaboutsDetails* details) noexcept {
    details->result = WHEREABOUTS_NO_ANSWER;
    details->kind = WHEREABOUTS_KIND_NONE;
    details->city_count = 0;
    details->country_count = 0;
    details->answer[0] = 0;
    details->province[0] = 0;
    for (auto& city : details->cities) city[0] = 0;
    for (auto& country : details->countries) country[0] = 0;
    details->carrier[0] = 0;
    details->card_type[0] = 0;
}

int DescribeNumber(const char16_t* number, WhereaboutsDetails* details) noexcept {
    ClearDetails(details);
    AnswerSlots slots;
    for (auto& slot : slots.Slots) slot[0] = 0;
    // The answer and its parts from the one data set that answers now.
    const CQueryWhereabouts& query = AnsweringQueryObject();
    const Resolution resolution = ResolveNumber(query, number, &slots);
    if (!resolution.Answered) return details->result;
    switch (resolution.Kind) {
        case NumberKind::Handset: details->kind = WHEREABOUTS_KIND_MOBILE; break;
        case NumberKind::Landline: details->kind = WHEREABOUTS_KIND_LANDLINE; break;
        case NumberKind::International: details->kind = WHEREABOUTS_KIND_INTERNATIONAL; break;
        default: return details->result;
    }
    details->result = WHEREABOUTS_ANSWERED;
    // The answer, composed as GetWhereabouts composes it.
    char16_t answer[ComposedAnswerUnits];
    ComposeAnswer(slots, resolution.Kind, resolution.SlotCount, answer);
    EncodeName(answer, details->answer);

    if (details->kind == WHEREABOUTS_KIND_INTERNATIONAL) {
        details->country_count = resolution.SlotCount;
        for (int i = 0; i < resolution.SlotCount; ++i) EncodeName(slots.Slots[i], details->countries[i]);
        return details->result;
    }
    EncodeName(slots.Slots[0], details->province);
    details->city_count = resolution.SlotCount - 1;
    for (int i = 1; i < resolution.SlotCount; ++i) EncodeName(slots.Slots[i], details->cities[i - 1]);
    if (details->kind == WHEREABOUTS_KIND_MOBILE) DescribeCarrier(query, number, details);
    return details->result;
}

}  // namespace whereabouts::details
