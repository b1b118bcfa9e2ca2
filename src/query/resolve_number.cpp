#include "query/resolve_number.h"

#include "query/query_object.h"
#include "query/table_searches.h"
#include "query/text16.h"

namespace whereabouts {
namespace {

// A run fills at most the slots there are: the landline province takes one.
constexpr int MaxLandlineCities = AnswerSlotCount - 1;
constexpr int MaxCountries = AnswerSlotCount;

// A name found in a table, not yet written into a slot. A null Field is
// the empty name.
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

int LookUpCityName(const CQueryWhereabouts& query, std::uint32_t p, std::uint32_t k, FoundName* name) noexcept {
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

// The English names of the optional tables, by the same indexes. An index
// beyond the English table, or a table the data set lacks, gives no name:
// English names never keep an answer from being given.
const char16_t* ProvinceNameEn(const CQueryWhereabouts& query, std::uint32_t p) noexcept {
    if (query.ProvinceAndCityEnTable == nullptr ||
        p >= query.ProvinceAndCityEnSize / sizeof(ProvinceAndCityEnEntry))
        return nullptr;
    return query.ProvinceAndCityEnTable[p].ProvinceName;
}

const char16_t* CityNameEn(const CQueryWhereabouts& query, std::uint32_t p, std::uint32_t k) noexcept {
    if (query.ProvinceAndCityEnTable == nullptr || k >= CitiesPerProvince ||
        p >= query.ProvinceAndCityEnSize / sizeof(ProvinceAndCityEnEntry))
        return nullptr;
    return query.ProvinceAndCityEnTable[p].CityNames[k];
}

const char16_t* CountryNameEn(const CQueryWhereabouts& query, std::uint32_t n) noexcept {
    if (query.CountryNameEnTable == nullptr || n >= query.CountryNameEnSize / sizeof(CountryNameEnEntry))
        return nullptr;
    return query.CountryNameEnTable[n].Name;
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

// Where a resolver puts the English names: nowhere for the Chinese answer,
// whose code is then what it always was.
struct NoEnglish {
    void Province(int, std::uint32_t) noexcept {}
    void City(int, std::uint32_t, std::uint32_t) noexcept {}
    void Country(int, std::uint32_t) noexcept {}
};

struct EnglishFields {
    const CQueryWhereabouts& Query;
    EnglishNames* Names;
    void Province(int i, std::uint32_t p) noexcept { Names->Fields[i] = ProvinceNameEn(Query, p); }
    void City(int i, std::uint32_t p, std::uint32_t k) noexcept { Names->Fields[i] = CityNameEn(Query, p, k); }
    void Country(int i, std::uint32_t n) noexcept { Names->Fields[i] = CountryNameEn(Query, n); }
};

// The slots of what a search found, and the English names of the same
// records; each gives the number of slots filled, 0 when a name the record
// names is not there.

template <typename English>
int FillHandset(const CQueryWhereabouts& query, const HandSetCodeRecord& record, AnswerSlots* slots,
                English& english) noexcept {
    // The card type and carrier are not part of the answer.
    FoundName names[2];
    if (!LookUpProvinceName(query, record.ProvinceIndex, &names[0])) return 0;
    if (!LookUpCityName(query, record.ProvinceIndex, record.CityIndex, &names[1])) return 0;
    english.Province(0, record.ProvinceIndex);
    english.City(1, record.ProvinceIndex, record.CityIndex);
    return FillSlots(slots, names, 2);
}

template <typename English>
int FillLandline(const CQueryWhereabouts& query, const CodeRun& run, AnswerSlots* slots, English& english) noexcept {
    // Every city is looked up under the province of the run's first record.
    const CityCodeRecord* records = query.CityCodeTable + run.First;
    const std::uint32_t p = records[0].ProvinceIndex;
    const int cities = run.Length < MaxLandlineCities ? run.Length : MaxLandlineCities;
    FoundName names[AnswerSlotCount];
    if (!LookUpProvinceName(query, p, &names[0])) return 0;
    for (int j = 1; j <= cities; ++j) {
        if (!LookUpCityName(query, p, records[j - 1].CityIndex, &names[j])) return 0;
    }
    english.Province(0, p);
    for (int j = 1; j <= cities; ++j) english.City(j, p, records[j - 1].CityIndex);
    return FillSlots(slots, names, cities + 1);
}

template <typename English>
int FillInternational(const CQueryWhereabouts& query, const CodeRun& run, AnswerSlots* slots,
                      English& english) noexcept {
    const CountryCodeRecord* records = query.CountryCodeTable + run.First;
    const int countries = run.Length < MaxCountries ? run.Length : MaxCountries;
    FoundName names[AnswerSlotCount];
    for (int j = 0; j < countries; ++j) {
        if (!LookUpCountryName(query, records[j].NameIndex, &names[j])) return 0;
    }
    for (int j = 0; j < countries; ++j) english.Country(j, records[j].NameIndex);
    return FillSlots(slots, names, countries);
}

// Each resolver below gives the number of slots it filled; 0 when the
// number is not answered.

template <typename English>
int ResolveHandset(const CQueryWhereabouts& query, const ClassifiedNumber& number, AnswerSlots* slots,
                   English& english) noexcept {
    if (number.Key.Length < 5) return 0;
    const std::int32_t keyValue = DecimalValue16(number.Key.Units, 5);
    HandSetCodeRecord record;
    if (!FindHandSetRecord(query, number.Prefix, keyValue, &record)) return 0;
    return FillHandset(query, record, slots, english);
}

template <typename English>
int ResolveLandline(const CQueryWhereabouts& query, const ClassifiedNumber& number, AnswerSlots* slots,
                    English& english) noexcept {
    // Two tries: the whole key, then the key without its last digit.
    std::int32_t code = DecimalValue16(number.Key.Units, number.Key.Length);
    CodeRun run;
    if (!FindCityCodeRun(query, code, &run)) {
        code = code / 10;
        if (!FindCityCodeRun(query, code, &run)) return 0;
    }
    return FillLandline(query, run, slots, english);
}

template <typename English>
int ResolveInternational(const CQueryWhereabouts& query, const ClassifiedNumber& number, AnswerSlots* slots,
                         English& english) noexcept {
    // No calling code begins with 0; keys that begin with 179 get no answer.
    if (number.Key.Units[0] == u'0' || BeginsWith16(number.Key.Units, u"179")) return 0;
    CodeRun run;
    if (!FindCountryCodeRun(query, number.Key, &run)) return 0;
    return FillInternational(query, run, slots, english);
}

template <typename English>
Resolution Resolve(const CQueryWhereabouts& query, const char16_t* number, AnswerSlots* slots,
                   English english) noexcept {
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
            filled = ResolveHandset(query, classified, slots, english);
            break;
        case NumberKind::Landline:
            filled = ResolveLandline(query, classified, slots, english);
            break;
        case NumberKind::International:
            filled = ResolveInternational(query, classified, slots, english);
            break;
        default:
            break;
    }
    return Resolution{filled > 0, kind, filled};
}

// The records from first on that hold the code of first, up to count.
template <typename Record, typename CodeOf>
CodeRun RunFrom(const Record* records, std::int32_t count, std::uint32_t first, CodeOf codeOf) noexcept {
    std::int32_t last = static_cast<std::int32_t>(first);
    while (last + 1 < count && codeOf(records[last + 1]) == codeOf(records[first])) ++last;
    return CodeRun{static_cast<std::int32_t>(first), last - static_cast<std::int32_t>(first) + 1};
}

template <typename English>
int FillFromSource(const CQueryWhereabouts& query, const AnswerSource& source, AnswerSlots* slots,
                   English& english) noexcept {
    switch (static_cast<NumberKind>(source.Kind)) {
        case NumberKind::Handset: {
            if (source.Of > 0xFFFF) return 0;
            HandSetCodeRecord record{};
            record.ProvinceIndex = static_cast<std::uint8_t>(source.Of >> 8);
            record.CityIndex = static_cast<std::uint8_t>(source.Of & 0xFF);
            return FillHandset(query, record, slots, english);
        }
        case NumberKind::Landline: {
            const std::int32_t count = CityCodeRecordCount(query);
            if (source.Of >= static_cast<std::uint32_t>(count)) return 0;
            return FillLandline(
                query, RunFrom(query.CityCodeTable, count, source.Of, [](const CityCodeRecord& r) { return r.AreaCode; }),
                slots, english);
        }
        case NumberKind::International: {
            const std::int32_t count = CountryCodeRecordCount(query);
            if (source.Of >= static_cast<std::uint32_t>(count)) return 0;
            return FillInternational(query,
                                     RunFrom(query.CountryCodeTable, count, source.Of,
                                             [](const CountryCodeRecord& r) { return r.CallingCode; }),
                                     slots, english);
        }
        default:
            return 0;
    }
}

}  // namespace

int FillHandsetSlots(const CQueryWhereabouts& query, const HandSetCodeRecord& record, AnswerSlots* slots) noexcept {
    NoEnglish none;
    return FillHandset(query, record, slots, none);
}

int FillLandlineSlots(const CQueryWhereabouts& query, const CodeRun& run, AnswerSlots* slots) noexcept {
    NoEnglish none;
    return FillLandline(query, run, slots, none);
}

int FillInternationalSlots(const CQueryWhereabouts& query, const CodeRun& run, AnswerSlots* slots) noexcept {
    NoEnglish none;
    return FillInternational(query, run, slots, none);
}

Resolution ResolveNumber(const CQueryWhereabouts& query, const char16_t* number,
                         AnswerSlots* slots) noexcept {
    return Resolve(query, number, slots, NoEnglish{});
}

Resolution ResolveNumberWithEnglish(const CQueryWhereabouts& query, const char16_t* number,
                                    AnswerSlots* slots, EnglishNames* english) noexcept {
    if (english == nullptr) return Resolution{false, NumberKind::Invalid, 0};
    return Resolve(query, number, slots, EnglishFields{query, english});
}

Resolution ResolveSource(const CQueryWhereabouts& query, const AnswerSource& source, AnswerSlots* slots,
                         EnglishNames* english) noexcept {
    const NumberKind kind = static_cast<NumberKind>(source.Kind);
    int filled = 0;
    if (english != nullptr) {
        EnglishFields fields{query, english};
        filled = FillFromSource(query, source, slots, fields);
    } else {
        NoEnglish none;
        filled = FillFromSource(query, source, slots, none);
    }
    return Resolution{filled > 0, filled > 0 ? kind : NumberKind::Invalid, filled};
}

}  // namespace whereabouts
