#include "query/resolve_number.h"

#include "query/query_object.h"
#include "query/table_searches.h"
#include "query/text16.h"

namespace whereabouts {
namespace {

// A run fills at most the slots there are: the landline province takes one.
constexpr int MaxLandlineCities = AnswerSlotCount - 1;
constexpr int MaxCountries = AnswerSlotCount;

// A name found in a table, not yet written into a slot.
struct FoundName {
    const char16_t* Field;
    int FieldUnits;
};

// The name lookups. Each gives 0 when the index names no entry of its table,
// so no lookup reads outside the table.
int LookUpProvinceName(std::uint32_t p, FoundName* name) noexcept {
    const CQueryWhereabouts& query = QueryWhereabouts;
    if (query.ProvinceAndCityTable == nullptr) return 0;
    if (p >= query.ProvinceAndCitySize / sizeof(ProvinceAndCityEntry)) return 0;
    *name = FoundName{query.ProvinceAndCityTable[p].ProvinceName, ShortNameUnits};
    return 1;
}

int LookUpCityName(std::uint32_t p, std::uint32_t k, FoundName* name) noexcept {
    const CQueryWhereabouts& query = QueryWhereabouts;
    if (query.ProvinceAndCityTable == nullptr || k >= CitiesPerProvince) return 0;
    if (p >= query.ProvinceAndCitySize / sizeof(ProvinceAndCityEntry)) return 0;
    *name = FoundName{query.ProvinceAndCityTable[p].CityNames[k], ShortNameUnits};
    return 1;
}

int LookUpCountryName(std::uint32_t n, FoundName* name) noexcept {
    const CQueryWhereabouts& query = QueryWhereabouts;
    if (query.CountryNameTable == nullptr) return 0;
    if (n >= query.CountryNameSize / sizeof(CountryNameEntry)) return 0;
    *name = FoundName{query.CountryNameTable[n].Name, CountryNameUnits};
    return 1;
}

// Slot i receives the name and a NUL; the rest of the slot stays as it was.
void FillSlot(AnswerSlots* slots, int i, const FoundName& name) noexcept {
    const int length = NameLength16(name.Field, name.FieldUnits);
    char16_t* slot = slots->Slots[i];
    for (int u = 0; u < length; ++u) slot[u] = name.Field[u];
    slot[length] = 0;
}

// All names are looked up before any slot is written, so a record with an
// index that names nothing leaves every slot untouched.
void FillSlots(AnswerSlots* slots, const FoundName* names, int count, Resolution* resolution) noexcept {
    for (int i = 0; i < count; ++i) FillSlot(slots, i, names[i]);
    resolution->SlotCount = count;
    resolution->Answered = true;
}

void ResolveHandset(const ClassifiedNumber& number, AnswerSlots* slots, Resolution* resolution) noexcept {
    if (number.Key.Length < 5) return;
    const std::int32_t keyValue = DecimalValue16(number.Key.Units, 5);
    HandSetCodeRecord record;
    if (!FindHandSetRecord(number.Prefix, keyValue, &record)) return;

    // The card type and carrier are not part of the answer.
    FoundName names[2];
    if (!LookUpProvinceName(record.ProvinceIndex, &names[0])) return;
    if (!LookUpCityName(record.ProvinceIndex, record.CityIndex, &names[1])) return;
    FillSlots(slots, names, 2, resolution);
}

void ResolveLandline(const ClassifiedNumber& number, AnswerSlots* slots, Resolution* resolution) noexcept {
    // Two tries: the whole key, then the key without its last digit.
    std::int32_t code = DecimalValue16(number.Key.Units, number.Key.Length);
    CodeRun run;
    if (!FindCityCodeRun(code, &run)) {
        code = code / 10;
        if (!FindCityCodeRun(code, &run)) return;
    }

    // Every city is looked up under the province of the run's first record.
    const CityCodeRecord* records = QueryWhereabouts.CityCodeTable + run.First;
    const std::uint32_t p = records[0].ProvinceIndex;
    const int cities = run.Length < MaxLandlineCities ? run.Length : MaxLandlineCities;
    FoundName names[AnswerSlotCount];
    if (!LookUpProvinceName(p, &names[0])) return;
    for (int j = 1; j <= cities; ++j) {
        if (!LookUpCityName(p, records[j - 1].CityIndex, &names[j])) return;
    }
    FillSlots(slots, names, cities + 1, resolution);
}

void ResolveInternational(const ClassifiedNumber& number, AnswerSlots* slots,
                          Resolution* resolution) noexcept {
    // No calling code begins with 0; keys that begin with 179 get no answer.
    if (number.Key.Units[0] == u'0' || BeginsWith16(number.Key.Units, u"179")) return;
    CodeRun run;
    if (!FindCountryCodeRun(number.Key, &run)) return;

    const CountryCodeRecord* records = QueryWhereabouts.CountryCodeTable + run.First;
    const int countries = run.Length < MaxCountries ? run.Length : MaxCountries;
    FoundName names[AnswerSlotCount];
    for (int j = 0; j < countries; ++j) {
        if (!LookUpCountryName(records[j].NameIndex, &names[j])) return;
    }
    FillSlots(slots, names, countries, resolution);
}

}  // namespace

Resolution ResolveNumber(const char16_t* number, AnswerSlots* slots) noexcept {
    Resolution resolution{false, NumberKind::Invalid, 0};
    if (number == nullptr || slots == nullptr) return resolution;

    const char16_t* remainder = NormaliseNumber(number);
    if (remainder == nullptr) return resolution;

    const ClassifiedNumber classified = ClassifyNumber(remainder);
    resolution.Kind = classified.Kind;
    if (static_cast<std::int32_t>(classified.Kind) < 1) return resolution;
    if (classified.Key.Length == 0) return resolution;

    switch (classified.Kind) {
        case NumberKind::Handset:
            ResolveHandset(classified, slots, &resolution);
            break;
        case NumberKind::Landline:
            ResolveLandline(classified, slots, &resolution);
            break;
        case NumberKind::International:
            ResolveInternational(classified, slots, &resolution);
            break;
        default:
            break;
    }
    return resolution;
}

}  // namespace whereabouts
