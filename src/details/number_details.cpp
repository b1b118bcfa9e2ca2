#include "details/number_details.h"

#include <cstring>

#include "platform/utf8_text.h"
#include "query/compose_answer.h"
#include "query/indexed_answer.h"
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

// The carrier and card type of carrier entry carrier, card type card.
void DescribeCarrierOf(std::uint32_t carrier, std::uint32_t card, WhereaboutsDetails* details) {
    const CQueryWhereabouts& query = QueryWhereabouts;
    if (query.CompanyAndCardTable == nullptr) return;
    if (carrier >= query.CompanyAndCardSize / sizeof(CompanyAndCardEntry)) return;
    const CompanyAndCardEntry& entry = query.CompanyAndCardTable[carrier];
    EncodeField(entry.CarrierName, details->carrier);
    if (card < CardTypesPerCarrier) EncodeField(entry.CardTypeNames[card], details->card_type);
}

// The carrier and card type of a mobile number's block record.
void DescribeCarrier(const char16_t* number, WhereaboutsDetails* details) {
    const char16_t* rest = NormaliseNumber(number);
    if (rest == nullptr) return;
    const ClassifiedNumber c = ClassifyNumber(rest);
    if (c.Kind != NumberKind::Handset || c.Key.Length < 5) return;
    HandSetCodeRecord record;
    if (!FindHandSetRecord(c.Prefix, DecimalValue16(c.Key.Units, 5), &record)) return;
    DescribeCarrierOf(record.CarrierIndex, record.CardTypeIndex, details);
}

// The records from first on that hold the code of first, up to count.
template <typename Record, typename CodeOf>
CodeRun RunFrom(const Record* records, std::int32_t count, std::uint32_t first, CodeOf codeOf) {
    std::int32_t last = static_cast<std::int32_t>(first);
    while (last + 1 < count && codeOf(records[last + 1]) == codeOf(records[first])) ++last;
    return CodeRun{static_cast<std::int32_t>(first), last - static_cast<std::int32_t>(first) + 1};
}

// The slots of the answer an index entry names, filled from its source as
// the searches fill them; 0 when the source names nothing.
int FillSlotsOfSource(const AnswerSource& source, NumberKind* kind, AnswerSlots* slots) {
    const CQueryWhereabouts& q = QueryWhereabouts;
    *kind = static_cast<NumberKind>(source.Kind);
    switch (*kind) {
        case NumberKind::Handset: {
            if (source.Of > 0xFFFF) return 0;
            HandSetCodeRecord record{};
            record.ProvinceIndex = static_cast<std::uint8_t>(source.Of >> 8);
            record.CityIndex = static_cast<std::uint8_t>(source.Of & 0xFF);
            return FillHandsetSlots(record, slots);
        }
        case NumberKind::Landline: {
            const std::int32_t count = CityCodeRecordCount();
            if (source.Of >= static_cast<std::uint32_t>(count)) return 0;
            return FillLandlineSlots(
                RunFrom(q.CityCodeTable, count, source.Of, [](const CityCodeRecord& r) { return r.AreaCode; }), slots);
        }
        case NumberKind::International: {
            const std::int32_t count = CountryCodeRecordCount();
            if (source.Of >= static_cast<std::uint32_t>(count)) return 0;
            return FillInternationalSlots(
                RunFrom(q.CountryCodeTable, count, source.Of, [](const CountryCodeRecord& r) { return r.CallingCode; }),
                slots);
        }
        default:
            return 0;
    }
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

namespace {

// Fills details from the slots of an answer of kind; finished: its text
// from the answer index, or null to compose it. Returns details->result.
int DescribeSlots(const AnswerSlots& slots, const Resolution& resolution, const char* finished,
                  std::size_t finishedBytes, WhereaboutsDetails* details) {
    if (!resolution.Answered) return details->result;
    switch (resolution.Kind) {
        case NumberKind::Handset: details->kind = WHEREABOUTS_KIND_MOBILE; break;
        case NumberKind::Landline: details->kind = WHEREABOUTS_KIND_LANDLINE; break;
        case NumberKind::International: details->kind = WHEREABOUTS_KIND_INTERNATIONAL; break;
        default: return details->result;
    }
    details->result = WHEREABOUTS_ANSWERED;
    // The answer, composed as GetWhereabouts composes it.
    if (finished != nullptr) {
        std::memcpy(details->answer, finished, finishedBytes);
        details->answer[finishedBytes] = 0;
    } else {
        char16_t answer[ComposedAnswerUnits];
        ComposeAnswer(slots, resolution.Kind, resolution.SlotCount, answer);
        EncodeName(answer, details->answer);
    }
    if (details->kind == WHEREABOUTS_KIND_INTERNATIONAL) {
        details->country_count = resolution.SlotCount;
        for (int i = 0; i < resolution.SlotCount; ++i) EncodeName(slots.Slots[i], details->countries[i]);
        return details->result;
    }
    EncodeName(slots.Slots[0], details->province);
    details->city_count = resolution.SlotCount - 1;
    for (int i = 1; i < resolution.SlotCount; ++i) EncodeName(slots.Slots[i], details->cities[i - 1]);
    return details->result;
}

void ClearSlots(AnswerSlots* slots) {
    for (auto& slot : slots->Slots) slot[0] = 0;
}

}  // namespace

int DescribeIndexedAnswer(std::uint32_t id, const IndexedBlock& block, WhereaboutsDetails* details) noexcept {
    // The entry names the finished answer and its source; a block's carrier
    // and card type lie beside it.
    ClearDetails(details);
    const AnswerIndexView& index = QueryWhereabouts.Answers;
    std::size_t bytes = 0;
    const char* finished = IndexedAnswerText8(index, id, &bytes);
    if (finished == nullptr) return details->result;
    AnswerSlots slots;
    ClearSlots(&slots);
    Resolution resolution{false, NumberKind::Invalid, 0};
    resolution.SlotCount = FillSlotsOfSource(index.Sources[id], &resolution.Kind, &slots);
    resolution.Answered = resolution.SlotCount > 0;
    DescribeSlots(slots, resolution, finished, bytes, details);
    if (details->kind == WHEREABOUTS_KIND_MOBILE && block.Slot >= 0) {
        const std::uint16_t carrier = index.HandsetDetail[block.Slot][block.Key];
        DescribeCarrierOf(carrier >> 8, carrier & 0xFF, details);
    }
    return details->result;
}

int DescribeNumber(const char16_t* number, WhereaboutsDetails* details) noexcept {
    const AnswerIndexView& index = QueryWhereabouts.Answers;
    if (index.Landline != nullptr) {
        IndexedBlock block;
        const std::uint32_t id = IndexedAnswerId(index, NulText16{number}, &block);
        return DescribeIndexedAnswer(id, block, details);
    }
    // Without the index, the searches.
    ClearDetails(details);
    AnswerSlots slots;
    ClearSlots(&slots);
    const Resolution resolution = ResolveNumber(number, &slots);
    DescribeSlots(slots, resolution, nullptr, 0, details);
    if (details->kind == WHEREABOUTS_KIND_MOBILE) DescribeCarrier(number, details);
    return details->result;
}

}  // namespace whereabouts::details
