/*
 * Plans, loads and places the tables a data set may lack, which lie behind the fixed tables in the
 * shared region. Planning picks a folder for each table and stores its size in the query object.
 * Those stored sizes then fix every offset, so planning has to come before loading or placing.
 * Loading fills a view from the active reading, while placing sets the same starts in a view that
 * is already filled.
 */
#include "dataset/optional_tables.h"

#include <cstring>
#include <initializer_list>

#include "dataset/data_files.h"
#include "dataset/data_reading.h"
#include "dataset/data_set_retry.h"
#include "dataset/load_table_region.h"
#include "dataset/plan_data_set.h"
#include "query/query_object.h"

namespace whereabouts {
namespace {

// The place of each optional table's start in the query object.
template <typename T>
void SetStart(const T*& field, const unsigned char* place) {
    field = reinterpret_cast<const T*>(place);
}

// Stores a pointer into the view without copying, so a start is good for as long as the view stays
// mapped. An index outside the six cases changes nothing.
void SetOptionalStart(int index, const unsigned char* place) {
    CQueryWhereabouts& q = OpeningQueryObject();
    switch (index) {
        case ProvinceAndCityEnFile: SetStart(q.ProvinceAndCityEnTable, place); break;
        case CarrierNameEnFile: SetStart(q.CarrierNameEnTable, place); break;
        case CountryNameEnFile: SetStart(q.CountryNameEnTable, place); break;
        case TimeZoneCodeFile: SetStart(q.TimeZoneCodeTable, place); break;
        case TimeZoneNameFile: SetStart(q.TimeZoneNameTable, place); break;
        case NumberKindFile: SetStart(q.NumberKindTable, place); break;
        default: break;
    }
}

}  // namespace

int OptionalTableFolder(int index) {
    const TableFile* update = ReadingFile(UpdateFolderKind, index);
    if (update != nullptr && update->Listed && !update->Unreadable && update->Size != 0) return UpdateFolderKind;
    const TableFile* base = ReadingFile(BaseFolderKind, index);
    // Unlike the update copy, an empty base copy is accepted; it is planned with size 0 and so
    // gets no start.
    if (base != nullptr && base->Listed && !base->Unreadable) return BaseFolderKind;
    return -1;
}

namespace {

constexpr int LastOptionalFile = FirstOptionalFile + OptionalFileCount - 1;

}  // namespace

std::uint32_t& OptionalTableSize(int index) {
    CQueryWhereabouts& q = OpeningQueryObject();
    switch (index) {
        case ProvinceAndCityEnFile: return q.ProvinceAndCityEnSize;
        case CarrierNameEnFile: return q.CarrierNameEnSize;
        case CountryNameEnFile: return q.CountryNameEnSize;
        case TimeZoneCodeFile: return q.TimeZoneCodeSize;
        case TimeZoneNameFile: return q.TimeZoneNameSize;
        // Any index not listed above ends up here too, so a wrong index would overwrite this size.
        default: return q.NumberKindSize;
    }
}

std::uint64_t PlanOptionalTablesFromReading() {
    std::uint64_t total = 0;
    for (int index = FirstOptionalFile; index <= LastOptionalFile; ++index) {
        const int folder = OptionalTableFolder(index);
        // The pointer needs no null test: a folder is returned after its file was found in the
        // same reading.
        const std::uint32_t size = folder < 0 ? 0 : ReadingFile(folder, index)->Size;
        OptionalTableSize(index) = size;
        total += size;
    }
    return total;
}

// The parameter takes an array of exactly six, so the call in OptionalTablesBytes stops compiling
// if OptionalFileCount changes.
std::uint64_t OptionalTablesBytesFor(const std::uint32_t (&sizes)[6]) {
    std::uint64_t at = 0, total = 0;
    for (std::uint32_t size : sizes) {
        at = NextTableStart(at, size);
        total += size;
    }
    return total == 0 ? 0 : at;
}

std::uint64_t OptionalTablesBytes() {
    std::uint32_t sizes[OptionalFileCount];
    for (int i = 0; i < OptionalFileCount; ++i) sizes[i] = OptionalTableSize(FirstOptionalFile + i);
    return OptionalTablesBytesFor(sizes);
}

// Follows the order of the tables in the region, which differs from the order they are planned in.
// AllFileInfo counts with its room, so even a planned size of 0 moves the optional tables past one
// whole record.
std::uint64_t OptionalTablesOffset() {
    const CQueryWhereabouts& q = OpeningQueryObject();
    std::uint64_t at = NextTableStart(std::uint64_t{0}, q.HandSetCodeSize);
    for (std::uint32_t size : {q.CompanyAndCardSize, q.CountryCodeSize, q.CountryNameSize, q.CityCodeSize,
                               q.ProvinceAndCitySize})
        at = NextTableStart(at, size);
    return NextTableStart(at, AllFileInfoRoom(q.AllFileInfoSize));
}

void LoadOptionalTablesFromReading() {
    auto* region = static_cast<unsigned char*>(OpeningQueryObject().ViewBase);
    std::uint64_t at = OptionalTablesOffset();
    for (int index = FirstOptionalFile; index <= LastOptionalFile; ++index) {
        const std::uint32_t room = OptionalTableSize(index);
        unsigned char* place = region + at;
        SetOptionalStart(index, room != 0 ? place : nullptr);
        if (room != 0) {
            // The folder is chosen again here, so an update copy found unreadable since planning
            // gives way to the base copy. The room stays as planned: with 800 bytes planned and
            // 500 read, bytes 500 to 799 are zeroed.
            const int folder = OptionalTableFolder(index);
            std::uint32_t size = 0;
            // A copy that cannot be read whole leaves its place as zeros,
            // which match no number and name nothing.
            if (folder < 0 || !ReadReadingFile(folder, index, 0, place, room, &size))
                std::memset(place, 0, room);
            else if (size < room)
                std::memset(place + size, 0, room - size);
            LoadStepHook();
        }
        // Advances by the planned room, not the bytes read, so that PlaceOptionalTables finds the
        // same places from the sizes alone.
        at = NextTableStart(at, room);
    }
}

void PlaceOptionalTables() {
    const auto* region = static_cast<const unsigned char*>(OpeningQueryObject().ViewBase);
    std::uint64_t at = OptionalTablesOffset();
    for (int index = FirstOptionalFile; index <= LastOptionalFile; ++index) {
        const std::uint32_t size = OptionalTableSize(index);
        // Without a view every start becomes null, rather than an offset added to a null pointer.
        SetOptionalStart(index, size != 0 && region != nullptr ? region + at : nullptr);
        at = NextTableStart(at, size);
    }
}

}  // namespace whereabouts
