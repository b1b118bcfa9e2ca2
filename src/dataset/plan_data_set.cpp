#include "dataset/plan_data_set.h"

#include <algorithm>

#include "dataset/data_files.h"
#include "dataset/data_reading.h"
#include "dataset/data_set_retry.h"
#include "dataset/optional_tables.h"
#include "platform/platform.h"
#include "query/query_object.h"

namespace whereabouts {
namespace {

// Room for whatever follows the planned total in one section: AllFileInfo's
// shortfall, the spare bytes and the descriptor, with whole pages around
// them. A larger total fails the plan rather than wrap a 32-bit size.
constexpr std::uint64_t MaxPlannedTotal = 0xFFFFFFFFull - 2 * 65536;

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
    const CQueryWhereabouts& q = OpeningQueryObject();
    return std::uint64_t{q.HandSetCodeSize} + q.CompanyAndCardSize + q.CountryCodeSize +
           q.CountryNameSize + q.CityCodeSize + q.ProvinceAndCitySize +
           AllFileInfoRoom(q.AllFileInfoSize) + 100 + OptionalTablesBytes();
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
    // Planned from a reading of both folders: the active one, or one of its
    // own.
    const bool own = !DataReadingActive();
    if (own && !BeginDataReading(platform::MonotonicMilliseconds() + BusyFileWaitMilliseconds))
        return 0;
    const std::uint32_t total = PlanDataSetFromReading();
    if (own) EndDataReading();
    return total;
}

std::uint32_t PlanDataSetFromReading() {
    CQueryWhereabouts& q = OpeningQueryObject();
    q.HandSetDirectoryCount = 0;
    q.HandSetCodeSize = 0;
    auto sizeOf = [](int folder, int index, std::int32_t prefix) -> std::uint32_t {
        const TableFile* file = ReadingFile(folder, index, prefix);
        return file != nullptr && file->Listed ? file->Size : 0;
    };

    // 1. Base folder, by name (ascending prefix): room for the base and the
    // update records together, never more than a full table. A name that
    // cannot be sized counts 0 bytes.
    for (std::int32_t prefix = LowestHandSetPrefix; prefix <= HighestHandSetPrefix; ++prefix) {
        if (ReadingFile(BaseFolderKind, HandSetCodeFile, prefix) == nullptr) continue;
        if (q.HandSetDirectoryCount == HandSetDirectorySlots) break;
        const std::uint64_t both = std::uint64_t{sizeOf(BaseFolderKind, HandSetCodeFile, prefix)} +
                                   sizeOf(UpdateFolderKind, HandSetCodeFile, prefix);
        Append(q, prefix,
               static_cast<std::uint32_t>(std::min<std::uint64_t>(both, MaxHandSetTableBytes)));
    }

    // 2. Update folder: prefixes that the base folder does not hold.
    for (std::int32_t prefix = LowestHandSetPrefix; prefix <= HighestHandSetPrefix; ++prefix) {
        if (ReadingFile(UpdateFolderKind, HandSetCodeFile, prefix) == nullptr) continue;
        if (HasPrefix(q, prefix)) continue;
        if (q.HandSetDirectoryCount == HandSetDirectorySlots) break;
        Append(q, prefix, sizeOf(UpdateFolderKind, HandSetCodeFile, prefix));
    }

    // 3. The handset total.
    std::uint64_t handSets = 0;
    for (int i = 0; i < q.HandSetDirectoryCount; ++i) handSets += q.HandSetDirectory[i].Size;
    if (handSets > MaxPlannedTotal) return 0;
    q.HandSetCodeSize = static_cast<std::uint32_t>(handSets);

    // 4. Each fixed table: its update copy when that is usable and not
    // empty, else its base copy, which must at least be there. A copy
    // already found unreadable is not usable.
    std::uint64_t total = handSets;
    for (const FixedTablePlan& table : FixedTables) {
        const TableFile* update = ReadingFile(UpdateFolderKind, table.BaseIndex);
        const TableFile* base = ReadingFile(BaseFolderKind, table.BaseIndex);
        std::uint32_t size = 0;
        if (update != nullptr && update->Listed && !update->Unreadable && update->Size != 0) {
            size = update->Size;
        } else {
            if (base == nullptr || !base->Listed || base->Unreadable) return 0;
            size = base->Size;
        }
        q.*table.PlannedSize = size;
        total += size;
    }

    // The optional tables, which a data set may lack.
    total += PlanOptionalTablesFromReading();

    // 5. The sum of the planned sizes; the sections count sizes in 32 bits.
    if (total > MaxPlannedTotal) return 0;
    return static_cast<std::uint32_t>(total);
}

}  // namespace whereabouts
