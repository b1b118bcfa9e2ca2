/*
 * Turns a number into a NumberDetails. DescribeNumber resolves the number into UTF-16 slots and
 * encodes each slot as a UTF-8 name. For a handset it then calls DescribeCarrier, which classifies
 * the number again to reach its record in the carrier table. An early return leaves the fields not
 * yet filled at their empty defaults, so a name without a carrier is a normal result.
 */
#include "number_details.h"

#include "dataset/open_data_set.h"
#include "query/number_classification.h"
#include "query/query_object.h"
#include "query/resolve_number.h"
#include "query/table_searches.h"
#include "query/text16.h"
#include "utf_text.h"

namespace whereabouts::command {
namespace {

// A name field, which may fill its field without a NUL, as UTF-8.
template <int Units>
std::size_t EncodeField(const char16_t (&field)[Units], char* out) {
    // One unit more than the field, because EncodeUtf8 stops only at a NUL and a full field has
    // none.
    char16_t text[Units + 1];
    const int length = NameLength16(field, Units);
    for (int i = 0; i < length; ++i) text[i] = field[i];
    text[length] = 0;
    return EncodeUtf8(text, out);
}

void DescribeCarrier(const char16_t* number, NumberDetails* details) {
    const char16_t* rest = NormaliseNumber(number);
    if (rest == nullptr) return;
    const ClassifiedNumber c = ClassifyNumber(rest);
    // Five key digits are read below, so a shorter key must stop here.
    if (c.Kind != NumberKind::Handset || c.Key.Length < 5) return;
    HandSetCodeRecord record;
    if (!FindHandSetRecord(c.Prefix, DecimalValue16(c.Key.Units, 5), &record)) return;
    const CQueryWhereabouts& query = QueryWhereabouts;
    if (query.CompanyAndCardTable == nullptr) return;
    // The table size is in bytes; dividing by the entry size gives the entry count that bounds the
    // index.
    if (record.CarrierIndex >= query.CompanyAndCardSize / sizeof(CompanyAndCardEntry)) return;
    const CompanyAndCardEntry& entry = query.CompanyAndCardTable[record.CarrierIndex];
    details->CarrierBytes = EncodeField(entry.CarrierName, details->Carrier);
    if (record.CardTypeIndex < CardTypesPerCarrier)
        details->CardTypeBytes = EncodeField(entry.CardTypeNames[record.CardTypeIndex], details->CardType);
}

}  // namespace

bool OpenDetails() {
    // The static runs the opening once, and a failed opening is remembered too, not tried again.
    static const bool opened = OpenDataSet() == 1;
    return opened;
}

void DescribeNumber(const char16_t* number, NumberDetails* details) {
    *details = NumberDetails{};
    if (!OpenDetails()) return;
    AnswerSlots slots{};
    const Resolution resolution = ResolveNumber(number, &slots);
    if (!resolution.Answered) return;
    switch (resolution.Kind) {
        case NumberKind::Handset: details->Kind = "mobile"; break;
        case NumberKind::Landline: details->Kind = "landline"; break;
        case NumberKind::International: details->Kind = "international"; break;
        default: return;
    }
    details->HasProvince = resolution.Kind != NumberKind::International;
    details->NameCount = resolution.SlotCount;
    for (int i = 0; i < resolution.SlotCount; ++i)
        details->NameBytes[i] = EncodeUtf8(slots.Slots[i], details->Names[i]);
    if (resolution.Kind == NumberKind::Handset) DescribeCarrier(number, details);
}

}  // namespace whereabouts::command
