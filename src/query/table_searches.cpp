#include "query/table_searches.h"

#include <algorithm>

#include "query/query_object.h"
#include "query/text16.h"

namespace whereabouts {
namespace {

// The search common to all three tables: records 0 to n-1, sorted ascending
// by codeOf, sought value v. probeHi adds the handset search's extra test of
// record hi in each step. Never reads a record outside 0 to n-1.
template <typename Record, typename Code, typename CodeOf>
int SearchSortedRecords(const Record* records, std::int32_t n, Code v, CodeOf codeOf, bool probeHi,
                        std::int32_t* hit) noexcept {
    if (n <= 0) return 0;
    if (codeOf(records[0]) == v) {
        *hit = 0;
        return 1;
    }
    if (codeOf(records[n - 1]) == v) {
        *hit = n - 1;
        return 1;
    }
    std::int32_t lo = 0;
    std::int32_t hi = n - 1;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (codeOf(records[mid]) == v) {
            *hit = mid;
            return 1;
        }
        if (probeHi && codeOf(records[hi]) == v) {
            *hit = hi;
            return 1;
        }
        if (v > codeOf(records[mid])) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return 0;
}

// From the hit h, the whole run of records that hold v.
template <typename Record, typename Code, typename CodeOf>
CodeRun WidenToRun(const Record* records, std::int32_t n, Code v, CodeOf codeOf, std::int32_t h) noexcept {
    std::int32_t first = h;
    while (first > 0 && codeOf(records[first - 1]) == v) --first;
    std::int32_t last = h;
    while (last < n - 1 && codeOf(records[last + 1]) == v) ++last;
    return CodeRun{first, last - first + 1};
}

// The summary record, when there is a region. The region always gives it
// its whole 352 bytes, also when its file was shorter.
const AllFileInfoRecord* SummaryRecord(const CQueryWhereabouts& query) noexcept {
    if (query.ViewBase == nullptr || query.AllFileInfoTable == nullptr) return nullptr;
    return query.AllFileInfoTable;
}

std::int32_t AreaCodeOf(const CityCodeRecord& record) noexcept {
    return static_cast<std::int32_t>(record.AreaCode);  // widened without sign
}

std::uint32_t CallingCodeOf(const CountryCodeRecord& record) noexcept { return record.CallingCode; }

}  // namespace

std::int32_t CityCodeRecordCount(const CQueryWhereabouts& query) noexcept {
    const AllFileInfoRecord* summary = SummaryRecord(query);
    if (summary == nullptr || query.CityCodeTable == nullptr) return 0;
    const std::uint32_t planned = query.CityCodeSize / sizeof(CityCodeRecord);
    return static_cast<std::int32_t>(std::min<std::uint32_t>(summary->CityCodeCount, planned));
}

std::int32_t CountryCodeRecordCount(const CQueryWhereabouts& query) noexcept {
    const AllFileInfoRecord* summary = SummaryRecord(query);
    if (summary == nullptr || query.CountryCodeTable == nullptr) return 0;
    const std::uint32_t planned = query.CountryCodeSize / sizeof(CountryCodeRecord);
    return static_cast<std::int32_t>(std::min<std::uint32_t>(summary->CountryCodeCount, planned));
}

int HandSetTableOf(const CQueryWhereabouts& query, HandsetPrefix prefix, const HandSetCodeRecord** records,
                   std::int32_t* count) noexcept {
    if (query.ViewBase == nullptr || query.HandSetCodeTables == nullptr) return 0;

    // Walk the directory, adding up the sizes of the tables passed, to the
    // first entry of the prefix.
    const std::int32_t entries = std::clamp(query.HandSetDirectoryCount, 0, HandSetDirectorySlots);
    std::uint64_t offset = 0;
    std::int32_t i = 0;
    while (i < entries && query.HandSetDirectory[i].Prefix != prefix) {
        offset += query.HandSetDirectory[i].Size;
        ++i;
    }
    if (i == entries) return 0;

    // The table holds Size / 8 records, but none beyond the handset area. A
    // loaded region packs whole records, so a start off a record boundary
    // names no table.
    std::uint64_t bytes = query.HandSetDirectory[i].Size;
    if (offset >= query.HandSetCodeSize || offset % sizeof(HandSetCodeRecord) != 0) return 0;
    bytes = std::min<std::uint64_t>(bytes, query.HandSetCodeSize - offset);
    *records = query.HandSetCodeTables + offset / sizeof(HandSetCodeRecord);
    *count = static_cast<std::int32_t>(bytes / sizeof(HandSetCodeRecord));
    return 1;
}

int FindHandSetRecord(const CQueryWhereabouts& query, HandsetPrefix prefix, std::int32_t key,
                      HandSetCodeRecord* record) noexcept {
    const HandSetCodeRecord* table = nullptr;
    std::int32_t n = 0;
    if (!HandSetTableOf(query, prefix, &table, &n) || n == 0) return 0;
    std::int32_t hit = 0;
    if (!SearchSortedRecords(table, n, key, [](const HandSetCodeRecord& r) { return r.Key; }, true, &hit)) {
        return 0;
    }
    *record = table[hit];
    return 1;
}

int FindCityCodeRun(const CQueryWhereabouts& query, std::int32_t code, CodeRun* run) noexcept {
    const std::int32_t n = CityCodeRecordCount(query);
    if (n == 0) return 0;
    const CityCodeRecord* table = query.CityCodeTable;
    std::int32_t hit = 0;
    if (!SearchSortedRecords(table, n, code, AreaCodeOf, false, &hit)) return 0;
    *run = WidenToRun(table, n, code, AreaCodeOf, hit);
    return 1;
}

int FindCallingCodeRun(const CQueryWhereabouts& query, std::uint32_t value, CodeRun* run) noexcept {
    const std::int32_t n = CountryCodeRecordCount(query);
    if (n == 0) return 0;
    const CountryCodeRecord* table = query.CountryCodeTable;
    std::int32_t hit = 0;
    if (!SearchSortedRecords(table, n, value, CallingCodeOf, false, &hit)) return 0;
    *run = WidenToRun(table, n, value, CallingCodeOf, hit);
    return 1;
}

int FindCountryCodeRun(const CQueryWhereabouts& query, const SearchKey& key, CodeRun* run) noexcept {
    // Longest prefix of the key first, so a longer calling code wins. A key
    // shorter than 6 units gives the value of the whole key for every longer
    // prefix, so those repeated searches are skipped (an empty key still
    // searches its value 0 once).
    const int longest = std::clamp(key.Length, 1, 6);
    for (int len = longest; len >= 1; --len) {
        if (FindCallingCodeRun(query, static_cast<std::uint32_t>(DecimalValue16(key.Units, len)), run)) return 1;
    }
    return 0;
}

}  // namespace whereabouts
