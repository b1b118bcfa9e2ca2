#include "dataset/plan_data_set.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "dataset/data_files.h"
#include "platform/platform.h"
#include "query/query_object.h"

namespace whereabouts {
namespace {

// Room for whatever follows the planned total in one section: AllFileInfo's
// shortfall, the spare bytes and the descriptor, with whole pages around
// them. A larger total fails the plan rather than wrap a 32-bit size.
constexpr std::uint64_t MaxPlannedTotal = 0xFFFFFFFFull - 2 * 65536;

struct Listing {
    std::vector<std::u16string>* Names;
    bool OutOfMemory;
};

// No exception may pass through the platform's listing.
void CollectName(const char16_t* name, void* context) {
    auto* listing = static_cast<Listing*>(context);
    if (listing->OutOfMemory) return;
    try {
        listing->Names->emplace_back(name);
    } catch (const std::bad_alloc&) {
        listing->OutOfMemory = true;
    }
}

// The handset names of folder, sorted, so that every process that lists
// the same folder plans the same order. False when memory ran out: a
// listing cut short would plan another layout than the other processes'.
bool ListHandSetFiles(const char16_t* folder, std::vector<std::u16string>* names) {
    Listing listing{names, false};
    if (folder[0] != 0)
        platform::ListFolder(folder, HandSetNameStart, DataFileExtension, CollectName, &listing);
    if (listing.OutOfMemory) return false;
    std::sort(names->begin(), names->end());  // swaps only, allocates nothing
    return true;
}

std::uint32_t SizeIn(const char16_t* folder, const std::u16string& name) {
    char16_t path[platform::MaxPathUnits];
    std::uint32_t size = 0;
    if (ComposePath(path, folder, name.c_str())) FileSizeByPath(path, &size);
    return size;
}

bool HasPrefix(const CQueryWhereabouts& q, std::int32_t prefix) {
    for (int i = 0; i < q.HandSetDirectoryCount; ++i)
        if (q.HandSetDirectory[i].Prefix == prefix) return true;
    return false;
}

void Append(CQueryWhereabouts& q, std::int32_t prefix, std::uint32_t size) {
    q.HandSetDirectory[q.HandSetDirectoryCount].Prefix = prefix;
    q.HandSetDirectory[q.HandSetDirectoryCount].Size = size;
    ++q.HandSetDirectoryCount;
}

struct FixedTablePlan {
    int BaseIndex;
    std::uint32_t CQueryWhereabouts::*PlannedSize;
};

// The order in which the fixed tables are planned.
constexpr FixedTablePlan FixedTables[] = {
    {CompanyAndCardFile, &CQueryWhereabouts::CompanyAndCardSize},
    {CityCodeFile, &CQueryWhereabouts::CityCodeSize},
    {CountryCodeFile, &CQueryWhereabouts::CountryCodeSize},
    {CountryNameFile, &CQueryWhereabouts::CountryNameSize},
    {ProvinceAndCityFile, &CQueryWhereabouts::ProvinceAndCitySize},
    {AllFileInfoFile, &CQueryWhereabouts::AllFileInfoSize},
};

}  // namespace

std::uint32_t AllFileInfoRoom(std::uint32_t allFileInfoSize) {
    return std::max<std::uint32_t>(allFileInfoSize, sizeof(AllFileInfoRecord));
}

std::uint64_t TableRegionBytes() {
    const CQueryWhereabouts& q = QueryWhereabouts;
    return std::uint64_t{q.HandSetCodeSize} + q.CompanyAndCardSize + q.CountryCodeSize +
           q.CountryNameSize + q.CityCodeSize + q.ProvinceAndCitySize +
           AllFileInfoRoom(q.AllFileInfoSize) + 100;
}

bool IsHandSetFileName(const char16_t* name, std::int32_t* prefix) {
    std::size_t start = 0;
    for (; HandSetNameStart[start] != 0; ++start)
        if (name[start] != HandSetNameStart[start]) return false;
    const char16_t tens = name[start], ones = name[start + 1];
    if (tens < u'1' || tens > u'9' || ones < u'0' || ones > u'9') return false;
    const char16_t* rest = name + start + 2;
    std::size_t i = 0;
    for (; DataFileExtension[i] != 0; ++i)
        if (rest[i] != DataFileExtension[i]) return false;
    if (rest[i] != 0) return false;
    *prefix = (tens - u'0') * 10 + (ones - u'0');
    return true;
}

std::uint32_t PlanDataSet() {
    CQueryWhereabouts& q = QueryWhereabouts;

    std::vector<std::u16string> baseNames, updateNames;
    if (!ListHandSetFiles(BaseDataDir, &baseNames) || !ListHandSetFiles(UpdateDataDir, &updateNames))
        return 0;

    // 1. Base folder: room for the base and the update records together,
    // never more than a full table.
    for (const std::u16string& name : baseNames) {
        std::int32_t prefix;
        if (!IsHandSetFileName(name.c_str(), &prefix)) continue;
        if (q.HandSetDirectoryCount == HandSetDirectorySlots) break;
        const std::uint64_t both =
            std::uint64_t{SizeIn(BaseDataDir, name)} + SizeIn(UpdateDataDir, name);
        Append(q, prefix,
               static_cast<std::uint32_t>(std::min<std::uint64_t>(both, MaxHandSetTableBytes)));
    }

    // 2. Update folder: prefixes that the base folder does not hold.
    for (const std::u16string& name : updateNames) {
        std::int32_t prefix;
        if (!IsHandSetFileName(name.c_str(), &prefix)) continue;
        if (HasPrefix(q, prefix)) continue;
        if (q.HandSetDirectoryCount == HandSetDirectorySlots) break;
        Append(q, prefix, SizeIn(UpdateDataDir, name));
    }

    // 3. The handset total.
    std::uint64_t handSets = 0;
    for (int i = 0; i < q.HandSetDirectoryCount; ++i) handSets += q.HandSetDirectory[i].Size;
    if (handSets > MaxPlannedTotal) return 0;
    q.HandSetCodeSize = static_cast<std::uint32_t>(handSets);

    // 4. Each fixed table: its update copy when that is usable and not
    // empty, else its base copy, which must at least open.
    std::uint64_t total = handSets;
    for (const FixedTablePlan& table : FixedTables) {
        std::uint32_t size = 0;
        if (!DataFileSize(table.BaseIndex + UpdateIndexOffset, &size) || size == 0) {
            if (!DataFileSize(table.BaseIndex, &size)) return 0;
        }
        q.*table.PlannedSize = size;
        total += size;
    }

    // 5. The sum of the planned sizes; the sections count sizes in 32 bits.
    if (total > MaxPlannedTotal) return 0;
    return static_cast<std::uint32_t>(total);
}

}  // namespace whereabouts
