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
int LookUpProvinceName(const CQueryWhereabouts& query, std::uint32_t p, FoundName* name) noexcept {
    if (query.ProvinceAndCityTable == nullptr) return 0;
    if (p >= query.ProvinceAndCitySize / sizeof(ProvinceAndCityEntry)) return 0;
    *name = FoundName{query.ProvinceAndCityTable[p].ProvinceName, ShortNameUnits};
    return 1;
}

int LookUpCityName(const CQueryWhereabouts& query, std::uint32_t p, std::uint32_t k,
                   FoundName* name) noexcept {
    if (query.ProvinceAndCityTable == nullptr || k >= CitiesPerProvince) return 0;
    if (p >= query.ProvinceAndCitySize / sizeof(ProvinceAndCityEntry)) return 0;
    *name = FoundName{query.ProvinceAndCityTable[p].CityNames[k], ShortNameUnits};
    return 1;
}

int LookUpCountryName(const CQueryWhereabouts& query, std::uint32_t n, FoundName* name) noexcept {
    if (query.CountryNameTable == nullptr) return 0;
    if (n >= query.CountryNameSize / sizeof(CountryNameEntry)) return 0;
    *name = FoundName{query.CountryNameTable[n].Name, CountryNameUnits};
    return 1;
}

// Slot i receives the name and a NUL; the rest of the slot stays as it was.
// One pass: the name ends at its first NUL or at the end of its field.
void FillSlot(AnswerSlots* slots, int i, const FoundName& name) noexcept {
    char16_t* slot = slots->Slots[i];
    int u = 0;
    for (; u < name.FieldUnits && name.Field[u] != 0; ++u) slot[u] = name.Field[u];
    slot[u] = 0;
}

// All names are looked up before any slot is written, so a record with an
// index that names nothing leaves every slot untouched. Gives the number of
// slots filled.
int FillSlots(AnswerSlots* slots, const FoundName* names, int count) noexcept {
    for (int i = 0; i < count; ++i) FillSlot(slots, i, names[i]);
    return count;
}

// Each resolver below gives the number of slots it filled; 0 when the
// number is not answered.

int ResolveHandset(const CQueryWhereabouts& query, const ClassifiedNumber& number,
                   AnswerSlots* slots) noexcept {
    if (number.Key.Length < 5) return 0;
    const std::int32_t keyValue = DecimalValue16(number.Key.Units, 5);
    HandSetCodeRecord record;
    if (!FindHandSetRecord(query, number.Prefix, keyValue, &record)) return 0;

    // The card type and carrier are not part of the answer.
    FoundName names[2];
    if (!LookUpProvinceName(query, record.ProvinceIndex, &names[0])) return 0;
    if (!LookUpCityName(query, record.ProvinceIndex, record.CityIndex, &names[1])) return 0;
    return FillSlots(slots, names, 2);
}

int ResolveLandline(const CQueryWhereabouts& query, const ClassifiedNumber& number,
                    AnswerSlots* slots) noexcept {
    // Two tries: the whole key, then the key without its last digit.
    std::int32_t code = DecimalValue16(number.Key.Units, number.Key.Length);
    CodeRun run;
    if (!FindCityCodeRun(query, code, &run)) {
        code = code / 10;
        if (!FindCityCodeRun(query, code, &run)) return 0;
    }

    // Every city is looked up under the province of the run's first record.
    const CityCodeRecord* records = query.CityCodeTable + run.First;
    const std::uint32_t p = records[0].ProvinceIndex;
    const int cities = run.Length < MaxLandlineCities ? run.Length : MaxLandlineCities;
    FoundName names[AnswerSlotCount];
    if (!LookUpProvinceName(query, p, &names[0])) return 0;
    for (int j = 1; j <= cities; ++j) {
        if (!LookUpCityName(query, p, records[j - 1].CityIndex, &names[j])) return 0;
    }
    return FillSlots(slots, names, cities + 1);
}

int ResolveInternational(const CQueryWhereabouts& query, const ClassifiedNumber& number,
                         AnswerSlots* slots) noexcept {
    // No calling code begins with 0; keys that begin with 179 get no answer.
    if (number.Key.Units[0] == u'0' || BeginsWith16(number.Key.Units, u"179")) return 0;
    CodeRun run;
    if (!FindCountryCodeRun(query, number.Key, &run)) return 0;

    const CountryCodeRecord* records = query.CountryCodeTable + run.First;
    const int countries = run.Length < MaxCountries ? run.Length : MaxCountries;
    FoundName names[AnswerSlotCount];
    for (int j = 0; j < countries; ++j) {
        if (!LookUpCountryName(query, records[j].NameIndex, &names[j])) return 0;
    }
    return FillSlots(slots, names, countries);
}

}  // namespace

Resolution ResolveNumber(const CQueryWhereabouts& query, const char16_t* number,
                         AnswerSlots* slots) noexcept {
    if (number == nullptr || slots == nullptr) return Resolution{false, NumberKind::Invalid, 0};

    const char16_t* remainder = NormaliseNumber(number);
    if (remainder == nullptr) return Resolution{false, NumberKind::Invalid, 0};

    const ClassifiedNumber classified = ClassifyNumber(remainder);
    const NumberKind kind = classified.Kind;
    if (static_cast<std::int32_t>(kind) < 1) return Resolution{false, kind, 0};
    if (classified.Key.Length == 0) return Resolution{false, kind, 0};

    // The result is put together once, at the end, rather than field by
    // field through a pointer, so that it is returned in registers.
    std::int32_t filled = 0;
    switch (kind) {
        case NumberKind::Handset:
            filled = ResolveHandset(query, classified, slots);
            break;
        case NumberKind::Landline:
            filled = ResolveLandline(query, classified, slots);
            break;
        case NumberKind::International:
            filled = ResolveInternational(query, classified, slots);
            break;
        default:
            break;
    }
    return Resolution{filled > 0, kind, filled};
}

}  // namespace whereabouts
