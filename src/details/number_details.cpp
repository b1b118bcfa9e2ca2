#include "details/number_details.h"

#include <cstring>

#include "dataset/data_set_retry.h"
#include "details/number_completeness.h"
#include "platform/utf8_text.h"
#include "query/compose_answer.h"
#include "query/indexed_answer.h"
#include "query/number_classification.h"
#include "query/optional_searches.h"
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
static_assert(TimeZoneNameUnits < WHEREABOUTS_DETAILS_ZONE_BYTES, "a zone name is ASCII");
static_assert(EnglishNameUnits * 3 < WHEREABOUTS_DETAILS_NAME_BYTES);

constexpr unsigned OptionalParts = WHEREABOUTS_DETAILS_ENGLISH | WHEREABOUTS_DETAILS_TIME_ZONES;
constexpr int HomeCallingCodeDigits = 2;  // "86"

// An English name field (null: none) as NUL-terminated UTF-8.
void EncodeEnglish(const char16_t* field, char* out);

// A name of units units (not NUL-terminated) as NUL-terminated UTF-8.
void EncodeUnits(const char16_t* name, int units, char* out) {
    char16_t text[EnglishNameUnits + 1];
    const int n = units < EnglishNameUnits ? units : EnglishNameUnits;
    for (int i = 0; i < n; ++i) text[i] = name[i];
    text[n] = 0;
    out[text::EncodeUtf8(text, out)] = 0;
}

void EncodeEnglish(const char16_t* field, char* out) {
    if (field == nullptr) {
        out[0] = 0;
        return;
    }
    EncodeUnits(field, NameLength16(field, EnglishNameUnits), out);
}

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

// The carrier and card type of carrier entry carrier, card type card, and
// the carrier's English name when english.
void DescribeCarrierOf(const CQueryWhereabouts& query, std::uint32_t carrier, std::uint32_t card, bool english,
                       WhereaboutsDetails* details) {
    if (query.CompanyAndCardTable == nullptr) return;
    if (carrier >= query.CompanyAndCardSize / sizeof(CompanyAndCardEntry)) return;
    const CompanyAndCardEntry& entry = query.CompanyAndCardTable[carrier];
    EncodeField(entry.CarrierName, details->carrier);
    if (card < CardTypesPerCarrier) EncodeField(entry.CardTypeNames[card], details->card_type);
    int units = 0;
    if (english)
        if (const char16_t* name = CarrierNameEnOf(query, carrier, &units)) EncodeUnits(name, units, details->carrier_en);
}

// The carrier and card type of a mobile number's block record, and the
// carrier's English name when english.
void DescribeCarrier(const CQueryWhereabouts& query, const char16_t* number, bool english,
                     WhereaboutsDetails* details) {
    const char16_t* rest = NormaliseNumber(number);
    if (rest == nullptr) return;
    const ClassifiedNumber c = ClassifyNumber(rest);
    if (c.Kind != NumberKind::Handset || c.Key.Length < 5) return;
    HandSetCodeRecord record;
    if (!FindHandSetRecord(query, c.Prefix, DecimalValue16(c.Key.Units, 5), &record)) return;
    DescribeCarrierOf(query, record.CarrierIndex, record.CardTypeIndex, english, details);
}

// The digits a number's time zones are found by: the calling code and what
// follows it, so "86" and the national number for a national number (its
// trunk 0 left out), the digits after "+" or "00" for an international one.
// Up to 9 digits, ending at the first non-digit; 0 when there are none.
int TimeZoneDigits(const char16_t* remainder, NumberKind kind, char16_t (&digits)[TimeZonePrefixDigits]) {
    int n = 0;
    const char16_t* from = remainder;
    if (kind == NumberKind::International) {
        from += remainder[0] == u'+' ? 1 : 2;
    } else {
        digits[n++] = u'8';
        digits[n++] = u'6';
        if (from[0] == u'0') ++from;
    }
    for (; n < TimeZonePrefixDigits && IsDigit16(*from); ++from) digits[n++] = *from;
    return n > HomeCallingCodeDigits || kind == NumberKind::International ? n : 0;
}

void DescribeTimeZones(const CQueryWhereabouts& query, const char16_t* remainder, NumberKind kind,
                       WhereaboutsDetails* details) {
    char16_t digits[TimeZonePrefixDigits];
    const int n = TimeZoneDigits(remainder, kind, digits);
    CodeRun run;
    if (n == 0 || !FindTimeZoneRun(query, digits, n, &run)) return;
    const TimeZoneCodeRecord* records = query.TimeZoneCodeTable + run.First;
    int count = 0;
    for (int i = 0; i < run.Length && count < WHEREABOUTS_DETAILS_MAX_TIME_ZONES; ++i) {
        int units = 0;
        const char16_t* name = TimeZoneNameOf(query, records[i].ZoneIndex, &units);
        if (name == nullptr) continue;
        // Zone names are ASCII, checked when they are built.
        char* out = details->time_zones[count++];
        for (int u = 0; u < units; ++u) out[u] = name[u] < 0x80 ? static_cast<char>(name[u]) : '?';
        out[units] = 0;
    }
    details->time_zone_count = count;
}

// The kind of a national number that has no place: the digits after the
// home prefix, all of them, looked up whole; or, when they begin with the
// trunk 0 (as the clean-up writes 400 and short numbers given after +86),
// the digits after it.
void DescribeUnplaced(const CQueryWhereabouts& query, const char16_t* number, unsigned parts,
                      WhereaboutsDetails* details) {
    const char16_t* remainder = NormaliseNumber(number);
    if (remainder == nullptr) return;
    int length = TextLengthUpTo16(remainder, NumberKindMaxDigits + 2);
    NumberKindRecord record;
    bool found = length <= NumberKindMaxDigits && FindNumberKind(query, remainder, length, &record);
    if (!found && remainder[0] == u'0' && remainder[1] != u'0')
        found = FindNumberKind(query, remainder + 1, length - 1, &record);
    if (!found || record.Kind < TollFreeNumber || record.Kind > LastNumberKindCode) return;
    details->kind = WHEREABOUTS_KIND_TOLL_FREE + (record.Kind - TollFreeNumber);
    details->cost = record.Cost <= LastNumberCostCode ? record.Cost : WHEREABOUTS_COST_UNKNOWN;
    // A number of the country: the country's zones.
    if ((parts & WHEREABOUTS_DETAILS_TIME_ZONES) != 0)
        DescribeTimeZones(query, remainder, NumberKind::Unclassified, details);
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
    details->cost = WHEREABOUTS_COST_UNKNOWN;
    details->time_zone_count = 0;
    details->filled = 0;
    details->answer_en[0] = 0;
    details->province_en[0] = 0;
    for (auto& city : details->cities_en) city[0] = 0;
    for (auto& country : details->countries_en) country[0] = 0;
    details->carrier_en[0] = 0;
    for (auto& zone : details->time_zones) zone[0] = 0;
    details->complete = WHEREABOUTS_COMPLETE_NOT_JUDGED;
}

namespace {

// The parts a data set can give: those of the optional tables it has.
unsigned AvailableParts(const CQueryWhereabouts& q) {
    unsigned parts = 0;
    if (q.ProvinceAndCityEnTable != nullptr || q.CarrierNameEnTable != nullptr || q.CountryNameEnTable != nullptr)
        parts |= WHEREABOUTS_DETAILS_ENGLISH;
    if (q.TimeZoneCodeTable != nullptr && q.TimeZoneNameTable != nullptr) parts |= WHEREABOUTS_DETAILS_TIME_ZONES;
    return parts;
}

}  // namespace

namespace {

// The English names of an answer's parts.
void DescribeEnglishNames(const Resolution& resolution, const EnglishNames& inEnglish, WhereaboutsDetails* details) {
    if (details->kind == WHEREABOUTS_KIND_INTERNATIONAL) {
        for (int i = 0; i < resolution.SlotCount; ++i) EncodeEnglish(inEnglish.Fields[i], details->countries_en[i]);
        return;
    }
    EncodeEnglish(inEnglish.Fields[0], details->province_en);
    for (int i = 1; i < resolution.SlotCount; ++i) EncodeEnglish(inEnglish.Fields[i], details->cities_en[i - 1]);
}

void ClearSlots(AnswerSlots* slots) {
    for (auto& slot : slots->Slots) slot[0] = 0;
}

// Fills details from the resolution of number (its slots and, when
// english, their English names); finished: the answer's text from the
// answer index, or null to compose it. Returns details->result.
int DescribeResolution(const CQueryWhereabouts& query, const char16_t* number, unsigned parts,
                       const Resolution& resolution,
                       const AnswerSlots& slots, const EnglishNames& inEnglish, const char* finished,
                       std::size_t finishedBytes, WhereaboutsDetails* details) {
    const bool english = (parts & WHEREABOUTS_DETAILS_ENGLISH) != 0;
    if (!resolution.Answered) {
        DescribeUnplaced(query, number, parts, details);
        return details->result;
    }
    switch (resolution.Kind) {
        case NumberKind::Handset: details->kind = WHEREABOUTS_KIND_MOBILE; break;
        case NumberKind::Landline: details->kind = WHEREABOUTS_KIND_LANDLINE; break;
        case NumberKind::International: details->kind = WHEREABOUTS_KIND_INTERNATIONAL; break;
        default: return details->result;
    }
    details->result = WHEREABOUTS_ANSWERED;
    details->complete = JudgeCompleteness(query, number, details->kind);
    // The answer, composed as GetWhereabouts composes it.
    if (finished != nullptr) {
        std::memcpy(details->answer, finished, finishedBytes);
        details->answer[finishedBytes] = 0;
    } else {
        char16_t answer[ComposedAnswerUnits];
        ComposeAnswer(slots, resolution.Kind, resolution.SlotCount, answer);
        EncodeName(answer, details->answer);
    }
    if (english) {
        char16_t answer[ComposedAnswerUnits];
        ComposeEnglishAnswer(slots, inEnglish, resolution.Kind, resolution.SlotCount, answer);
        EncodeName(answer, details->answer_en);
    }
    if ((parts & WHEREABOUTS_DETAILS_TIME_ZONES) != 0)
        if (const char16_t* remainder = NormaliseNumber(number))
            DescribeTimeZones(query, remainder, resolution.Kind, details);

    if (details->kind == WHEREABOUTS_KIND_INTERNATIONAL) {
        details->country_count = resolution.SlotCount;
        for (int i = 0; i < resolution.SlotCount; ++i) EncodeName(slots.Slots[i], details->countries[i]);
    } else {
        EncodeName(slots.Slots[0], details->province);
        details->city_count = resolution.SlotCount - 1;
        for (int i = 1; i < resolution.SlotCount; ++i) EncodeName(slots.Slots[i], details->cities[i - 1]);
    }
    if (english) DescribeEnglishNames(resolution, inEnglish, details);
    return details->result;
}

}  // namespace

bool IndexDescribes(const CQueryWhereabouts& query, unsigned parts) noexcept {
    const AnswerIndexView& index = query.Answers;
    if (index.Landline == nullptr) return false;
    return (parts & WHEREABOUTS_DETAILS_ENGLISH & AvailableParts(query)) == 0 ||
           index.Answers[EnglishAnswers] != nullptr;
}

int DescribeIndexedAnswer(const CQueryWhereabouts& query, const char16_t* number, std::uint32_t id,
                          const IndexedBlock& block, unsigned parts, WhereaboutsDetails* details) noexcept {
    // The entry names the finished answer and its source; a block's carrier
    // and card type lie beside it.
    ClearDetails(details);
    parts &= OptionalParts & AvailableParts(query);
    const AnswerIndexView& index = query.Answers;
    if (index.Answers[EnglishAnswers] == nullptr) parts &= ~unsigned{WHEREABOUTS_DETAILS_ENGLISH};
    details->filled = parts;
    const bool english = (parts & WHEREABOUTS_DETAILS_ENGLISH) != 0;
    std::size_t bytes = 0;
    const char* finished = IndexedAnswerText8(index, id, &bytes);
    AnswerSlots slots;
    ClearSlots(&slots);
    EnglishNames inEnglish{};
    Resolution resolution{false, NumberKind::Invalid, 0};
    if (finished != nullptr) resolution = ResolveSource(query, index.Sources[id], &slots, english ? &inEnglish : nullptr);
    DescribeResolution(query, number, parts & ~unsigned{WHEREABOUTS_DETAILS_ENGLISH}, resolution, slots, inEnglish, finished,
                       bytes, details);
    if (details->result != WHEREABOUTS_ANSWERED) return details->result;
    if (english) {
        // The English answer is finished too; the names of its parts lie
        // in the English tables.
        std::size_t englishBytes = 0;
        const char* text = IndexedAnswerText8(index, id, &englishBytes, EnglishAnswers);
        if (text != nullptr) {
            std::memcpy(details->answer_en, text, englishBytes);
            details->answer_en[englishBytes] = 0;
        }
        DescribeEnglishNames(resolution, inEnglish, details);
    }
    if (details->kind == WHEREABOUTS_KIND_MOBILE && block.Slot >= 0) {
        const std::uint16_t carrier = index.HandsetDetail[block.Slot][block.Key];
        DescribeCarrierOf(query, carrier >> 8, carrier & 0xFF, english, details);
    }
    return details->result;
}

int DescribeNumber(const char16_t* number, unsigned parts, WhereaboutsDetails* details) noexcept {
    // The answer and its parts from the one data set that answers now.
    const CQueryWhereabouts& query = AnsweringQueryObject();
    // A part the data set cannot give is not filled, so that the JSON of a
    // data set without it is what it always was.
    parts &= OptionalParts & AvailableParts(query);
    const AnswerIndexView& index = query.Answers;
    if (number == nullptr) {
        ClearDetails(details);
        details->filled = parts;
        return details->result;
    }
    if (IndexDescribes(query, parts)) {
        IndexedBlock block;
        const std::uint32_t id = IndexedAnswerId(index, NulText16{number}, &block);
        return DescribeIndexedAnswer(query, number, id, block, parts, details);
    }
    // Without the index, the searches.
    ClearDetails(details);
    details->filled = parts;
    const bool english = (parts & WHEREABOUTS_DETAILS_ENGLISH) != 0;
    AnswerSlots slots;
    ClearSlots(&slots);
    EnglishNames inEnglish{};
    const Resolution resolution =
        english ? ResolveNumberWithEnglish(query, number, &slots, &inEnglish) : ResolveNumber(query, number, &slots);
    DescribeResolution(query, number, parts, resolution, slots, inEnglish, nullptr, 0, details);
    if (details->kind == WHEREABOUTS_KIND_MOBILE) DescribeCarrier(query, number, english, details);
    return details->result;
}

}  // namespace whereabouts::details
