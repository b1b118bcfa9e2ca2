/*
 * Turns a phone number into place names by binary search over record arrays sorted by their codes.
 * TakeTables collects the pointers and counts from the global query object, and the lookups then
 * read only that struct and keep no state between calls. A lookup parses leading digits into an
 * integer key, finds the first matching record, checks the indexes it will follow and only then
 * writes text, so a refusal leaves an empty string. The caller supplies an answer buffer with room
 * for the joined names.
 */
#include "bare_answers.h"

#include <algorithm>

#include "query/query_object.h"

namespace whereabouts::bench {
namespace {

constexpr char16_t Separator = u'\uFF0C';

bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Stops at a NUL or after units characters, so a name that fills its field needs no NUL. It writes
// none itself: callers continue from the returned end and terminate the text last.
char16_t* Put(char16_t* out, const char16_t* field, int units) {
    for (int i = 0; i < units && field[i] != 0; ++i) *out++ = field[i];
    return out;
}

bool Same(const char16_t* a, const char16_t* b, int units) {
    for (int i = 0; i < units; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

int NoAnswer(char16_t* answer) {
    answer[0] = 0;
    return 2;
}

}  // namespace

// Call this after the region has loaded. The result points into that region rather than copying
// it, so it is usable only as long as the region is.
BareTables TakeTables() {
    const CQueryWhereabouts& q = QueryWhereabouts;
    BareTables t;
    std::uint64_t offset = 0;
    for (int i = 0; i < q.HandSetDirectoryCount; ++i) {
        const HandSetDirectoryEntry& e = q.HandSetDirectory[i];
        // The range check keeps the prefix inside HandSets, and the null test lets the first entry
        // of a repeated prefix win.
        if (e.Prefix >= 10 && e.Prefix < 100 && t.HandSets[e.Prefix].Records == nullptr) {
            t.HandSets[e.Prefix].Records = q.HandSetCodeTables + offset / sizeof(HandSetCodeRecord);
            t.HandSets[e.Prefix].Count = static_cast<std::int32_t>(e.Size / sizeof(HandSetCodeRecord));
        }
        // The code tables lie back to back in directory order, so skipped entries must advance the
        // offset too.
        offset += e.Size;
    }
    t.CityCodes = q.CityCodeTable;
    t.CityCodeCount = q.AllFileInfoTable->CityCodeCount;
    t.CountryCodes = q.CountryCodeTable;
    t.CountryCodeCount = q.AllFileInfoTable->CountryCodeCount;
    t.Provinces = q.ProvinceAndCityTable;
    t.ProvinceCount = q.ProvinceAndCitySize / sizeof(ProvinceAndCityEntry);
    t.CountryNames = q.CountryNameTable;
    t.CountryNameCount = q.CountryNameSize / sizeof(CountryNameEntry);
    return t;
}

int BareMobile(const BareTables& t, const char16_t* n, char16_t* answer) noexcept {
    // A NUL is not a digit, so a shorter number is refused here before anything past its end is
    // read.
    for (int i = 0; i < 7; ++i)
        if (!Digit(n[i])) return NoAnswer(answer);
    const int prefix = (n[0] - u'0') * 10 + (n[1] - u'0');
    std::int32_t key = 0;
    // For 13812345678 the prefix is 13 and the key 81234; the last four digits play no part.
    for (int i = 2; i < 7; ++i) key = key * 10 + (n[i] - u'0');

    const BareTables::HandSetTable& table = t.HandSets[prefix];
    const HandSetCodeRecord* end = table.Records + table.Count;
    const HandSetCodeRecord* r = std::lower_bound(
        table.Records, end, key, [](const HandSetCodeRecord& a, std::int32_t k) { return a.Key < k; });
    // A prefix without a table has a null, empty range, which also ends here.
    if (r == end || r->Key != key) return NoAnswer(answer);
    if (r->ProvinceIndex >= t.ProvinceCount || r->CityIndex >= CitiesPerProvince) return NoAnswer(answer);

    const ProvinceAndCityEntry& p = t.Provinces[r->ProvinceIndex];
    const char16_t* city = p.CityNames[r->CityIndex];
    char16_t* out = answer;
    // Where province and city share one name, it is written once.
    if (!Same(p.ProvinceName, city, ShortNameUnits)) {
        out = Put(out, p.ProvinceName, ShortNameUnits);
        *out++ = Separator;
    }
    out = Put(out, city, ShortNameUnits);
    *out = 0;
    return 0;
}

int BareLandline(const BareTables& t, const char16_t* n, char16_t* answer) noexcept {
    if (n[0] != u'0') return NoAnswer(answer);
    // Codes that begin below 3 have two digits at most.
    const int most = n[1] < u'3' ? 2 : 4;
    int code = 0, length = 0;
    for (; length < most && n[1 + length] != 0; ++length) {
        if (!Digit(n[1 + length])) return NoAnswer(answer);
        code = code * 10 + (n[1 + length] - u'0');
    }
    if (length == 0) return NoAnswer(answer);

    const CityCodeRecord* begin = t.CityCodes;
    const CityCodeRecord* end = begin + t.CityCodeCount;
    auto less = [](const CityCodeRecord& a, int c) { return int{a.AreaCode} < c; };
    const CityCodeRecord* r = std::lower_bound(begin, end, code, less);
    // The longest code is tried first, then one digit less, once: 075512345678 gives 7551, then
    // 755.
    if (r == end || r->AreaCode != code) {
        code /= 10;
        r = std::lower_bound(begin, end, code, less);
        if (r == end || r->AreaCode != code) return NoAnswer(answer);
    }

    if (r->ProvinceIndex >= t.ProvinceCount) return NoAnswer(answer);
    // Records sharing a code are adjacent, and up to 12 are used. All their city indexes are
    // checked before the first write.
    for (int j = 0; j < 12 && r + j != end && r[j].AreaCode == code; ++j)
        if (r[j].CityIndex >= CitiesPerProvince) return NoAnswer(answer);
    const ProvinceAndCityEntry& p = t.Provinces[r->ProvinceIndex];
    char16_t* out = answer;
    if (!Same(p.ProvinceName, p.CityNames[r->CityIndex], ShortNameUnits)) {
        out = Put(out, p.ProvinceName, ShortNameUnits);
        *out++ = Separator;
    }
    for (int j = 0; j < 12 && r + j != end && r[j].AreaCode == code; ++j) {
        if (j > 0) *out++ = Separator;
        out = Put(out, p.CityNames[r[j].CityIndex], ShortNameUnits);
    }
    *out = 0;
    return 0;
}

int BareInternational(const BareTables& t, const char16_t* n, char16_t* answer) noexcept {
    // Without a plus, two units are skipped unchecked, so the caller must pass a number that
    // begins with 00.
    const char16_t* key = n + (n[0] == u'+' ? 1 : 2);
    int length = 0;
    for (; length < 6 && key[length] != 0; ++length)
        if (!Digit(key[length])) return NoAnswer(answer);
    if (length == 0 || key[0] == u'0') return NoAnswer(answer);
    if (length >= 3 && key[0] == u'1' && key[1] == u'7' && key[2] == u'9') return NoAnswer(answer);

    const CountryCodeRecord* begin = t.CountryCodes;
    const CountryCodeRecord* end = begin + t.CountryCodeCount;
    // Longer codes take precedence: +442079460958 tries 442079, 44207, 4420, 442 and then 44,
    // stopping at the first one present.
    for (; length > 0; --length) {
        std::uint32_t code = 0;
        for (int i = 0; i < length; ++i) code = code * 10 + (key[i] - u'0');
        const CountryCodeRecord* r = std::lower_bound(
            begin, end, code, [](const CountryCodeRecord& a, std::uint32_t c) { return a.CallingCode < c; });
        if (r == end || r->CallingCode != code) continue;
        for (int j = 0; j < 13 && r + j != end && r[j].CallingCode == code; ++j)
            if (r[j].NameIndex >= t.CountryNameCount) return NoAnswer(answer);
        char16_t* out = answer;
        for (int j = 0; j < 13 && r + j != end && r[j].CallingCode == code; ++j) {
            if (j > 0) *out++ = Separator;
            out = Put(out, t.CountryNames[r[j].NameIndex].Name, CountryNameUnits);
        }
        *out = 0;
        return 0;
    }
    return NoAnswer(answer);
}

int BareAny(const BareTables& t, const char16_t* n, char16_t* answer) noexcept {
    // This test must precede the single 0 test, or numbers beginning with 00 would go to
    // BareLandline.
    if (n[0] == u'+' || (n[0] == u'0' && n[1] == u'0')) return BareInternational(t, n, answer);
    if (n[0] == u'0') return BareLandline(t, n, answer);
    if (n[0] == u'1') return BareMobile(t, n, answer);
    return NoAnswer(answer);
}

}  // namespace whereabouts::bench
