/*
 * Finds records by binary search and names by index, straight in the mapped tables the query
 * object points to. The two prefix searches go from the longest prefix down, so the first hit is
 * the most specific, and both need records sorted ascending by the searched key. The two name
 * lookups return pointers into the table, usable only while the view stays mapped.
 */
#include "query/optional_searches.h"

#include "query/query_object.h"
#include "query/text16.h"

namespace whereabouts {
namespace {

// The value of the first n digits (n at most 9, so that it fits).
std::uint32_t ValueOf(const char16_t* digits, int n) noexcept {
    // Leading zeros leave no trace: 05 and 5 both give 5, so callers must tell such prefixes
    // apart.
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = value * 10 + static_cast<std::uint32_t>(digits[i] - u'0');
    return value;
}

// The first record of n sorted ones whose key is not below key.
template <typename Record, typename KeyOf, typename Key>
std::uint32_t LowerBound(const Record* records, std::uint32_t n, Key key, KeyOf keyOf) noexcept {
    // Keys below lo are smaller than key and those from hi on are not, so the loop ends on the
    // first of several equal keys, or on n when all are smaller.
    std::uint32_t lo = 0, hi = n;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (keyOf(records[mid]) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool AllDigits(const char16_t* digits, int length) noexcept {
    for (int i = 0; i < length; ++i)
        if (!IsDigit16(digits[i])) return false;
    return true;
}

}  // namespace

int FindTimeZoneRun(const CQueryWhereabouts& query, const char16_t* digits, int length, CodeRun* run) noexcept {
    if (query.ViewBase == nullptr || query.TimeZoneCodeTable == nullptr || length <= 0) return 0;
    const std::uint32_t n = query.TimeZoneCodeSize / sizeof(TimeZoneCodeRecord);
    const int longest = length < TimeZonePrefixDigits ? length : TimeZonePrefixDigits;
    // A prefix never begins with 0, so its value names it.
    if (!AllDigits(digits, longest) || digits[0] == u'0') return 0;
    const TimeZoneCodeRecord* records = query.TimeZoneCodeTable;
    auto prefixOf = [](const TimeZoneCodeRecord& r) { return r.Prefix; };
    for (int len = longest; len >= 1; --len) {
        const std::uint32_t value = ValueOf(digits, len);
        const std::uint32_t first = LowerBound(records, n, value, prefixOf);
        // The search may stop at the next larger prefix or at n, which is tested first because
        // records[n] lies outside the table.
        if (first == n || records[first].Prefix != value) continue;
        // Equal prefixes lie side by side and first is the lowest, so scanning forward suffices;
        // first 4 and last 6 give a run of 3.
        std::uint32_t last = first;
        while (last + 1 < n && records[last + 1].Prefix == value) ++last;
        *run = CodeRun{static_cast<std::int32_t>(first), static_cast<std::int32_t>(last - first + 1)};
        return 1;
    }
    return 0;
}

const char16_t* TimeZoneNameOf(const CQueryWhereabouts& query, std::uint32_t i, int* units) noexcept {
    if (query.TimeZoneNameTable == nullptr || i >= query.TimeZoneNameSize / sizeof(TimeZoneNameEntry))
        return nullptr;
    const char16_t* name = query.TimeZoneNameTable[i].Name;
    *units = NameLength16(name, TimeZoneNameUnits);
    // An empty name counts as absent and sets units to 0; a refused index leaves units unwritten.
    return *units != 0 ? name : nullptr;
}

int FindNumberKind(const CQueryWhereabouts& query, const char16_t* digits, int length, NumberKindRecord* record) noexcept {
    if (query.ViewBase == nullptr || query.NumberKindTable == nullptr) return 0;
    if (length <= 0 || length > NumberKindMaxDigits || !AllDigits(digits, length)) return 0;
    const std::uint32_t n = query.NumberKindSize / sizeof(NumberKindRecord);
    const NumberKindRecord* records = query.NumberKindTable;
    // The number's length and the prefix's length go into the key with the prefix value, so a
    // leading 0 needs no refusal here: 05 is sought with length 2, 5 with length 1.
    auto keyOf = [](const NumberKindRecord& r) { return NumberKindKey(r.NumberDigits, r.PrefixDigits, r.Prefix); };
    const int longest = length < NumberKindPrefixDigits ? length : NumberKindPrefixDigits;
    for (int len = longest; len >= 1; --len) {
        const std::uint64_t key = NumberKindKey(static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(len),
                                                ValueOf(digits, len));
        const std::uint32_t at = LowerBound(records, n, key, keyOf);
        if (at == n || keyOf(records[at]) != key) continue;
        *record = records[at];
        return 1;
    }
    return 0;
}

const char16_t* CarrierNameEnOf(const CQueryWhereabouts& query, std::uint32_t k, int* units) noexcept {
    if (query.CarrierNameEnTable == nullptr || k >= query.CarrierNameEnSize / sizeof(CarrierNameEnEntry))
        return nullptr;
    const char16_t* name = query.CarrierNameEnTable[k].Name;
    *units = NameLength16(name, EnglishNameUnits);
    return *units != 0 ? name : nullptr;
}

}  // namespace whereabouts
