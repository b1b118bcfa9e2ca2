// The query object: where each table lies in this process's view of the
// table region, the size planning gave each table, the handset directory,
// and the section and view through which the process sees the region.
//
// The rooms of the tree, each using only those to its left; this is query,
// which answers from the region that dataset loads, and asks dataset to try
// again when the data set changed:
//   platform (reading half) <- query + dataset <- libwhereabouts
//     (one core: dataset loads the records query reads; query's
//     entry takes the answering query object from dataset)
//   details: over the core (libwhereabouts_details)
//   platform (writing half) <- datakit (and the record layouts) <- tools
//   tools: over details, datakit and the core
#pragma once

#include <cstdint>

#include "query/answer_index.h"
#include "query/table_records.h"

namespace whereabouts {

namespace platform {
struct Section;
}

constexpr int HandSetDirectorySlots = 20;

struct HandSetDirectoryEntry {
    std::int32_t Prefix;  // two-digit handset prefix, 13 for numbers 13...
    std::uint32_t Size;   // bytes the table occupies in the region
};
static_assert(sizeof(HandSetDirectoryEntry) == 8);
static_assert(offsetof(HandSetDirectoryEntry, Prefix) == 0);
static_assert(offsetof(HandSetDirectoryEntry, Size) == 4);

class CQueryWhereabouts {
public:
    CQueryWhereabouts();
    // For an opening after the library's load (data_set_retry.h): the same,
    // but the base data folder is left as the load filled it.
    struct LaterOpening {};
    explicit CQueryWhereabouts(LaterOpening);
    virtual ~CQueryWhereabouts();
    CQueryWhereabouts(const CQueryWhereabouts&) = delete;
    CQueryWhereabouts& operator=(const CQueryWhereabouts&) = delete;

    // Table starts in the view; tables are only read through them.
    const CountryCodeRecord* CountryCodeTable;
    const CountryNameEntry* CountryNameTable;
    const CityCodeRecord* CityCodeTable;
    const ProvinceAndCityEntry* ProvinceAndCityTable;
    const HandSetCodeRecord* HandSetCodeTables;
    const AllFileInfoRecord* AllFileInfoTable;
    const CompanyAndCardEntry* CompanyAndCardTable;

    platform::Section* SectionHandle;
    void* ViewBase;  // null exactly when there is no region
    std::int32_t RegionExisted;

    // Planned sizes in bytes; they fix the layout of the region.
    std::uint32_t CountryCodeSize;
    std::uint32_t CountryNameSize;
    std::uint32_t CityCodeSize;
    std::uint32_t ProvinceAndCitySize;
    std::uint32_t HandSetCodeSize;
    std::uint32_t AllFileInfoSize;
    std::uint32_t CompanyAndCardSize;

    HandSetDirectoryEntry HandSetDirectory[HandSetDirectorySlots];
    std::int32_t HandSetDirectoryCount;

    // Bytes of the view, so that no table start beyond it is followed.
    // Zero when there is no region.
    std::uint64_t ViewSize;

    // The optional tables, placed after AllFileInfo in this order. A table
    // the data set lacks has a planned size of 0 and a null start.
    const ProvinceAndCityEnEntry* ProvinceAndCityEnTable;
    const CarrierNameEnEntry* CarrierNameEnTable;
    const CountryNameEnEntry* CountryNameEnTable;
    const TimeZoneCodeRecord* TimeZoneCodeTable;
    const TimeZoneNameEntry* TimeZoneNameTable;
    const NumberKindRecord* NumberKindTable;
    std::uint32_t ProvinceAndCityEnSize;
    std::uint32_t CarrierNameEnSize;
    std::uint32_t CountryNameEnSize;
    std::uint32_t TimeZoneCodeSize;
    std::uint32_t TimeZoneNameSize;
    std::uint32_t NumberKindSize;

    // The answer index of the region, when it has one; numbers are answered
    // from it, and by searching the tables when it is absent.
    AnswerIndexView Answers;

    // Unmaps the view and closes the section, in that order; afterwards the
    // object has no region. Makes no system call when nothing is held.
    void ReleaseRegion();

    // Sets every table start to null, and forgets the answer index.
    void ClearTableStarts();
};

// The placement rule of the region: the next table starts 8 bytes after the
// previous table's size rounded down to a multiple of 8.
constexpr std::uint64_t NextTableStart(std::uint64_t start, std::uint32_t size) {
    return start + (size & ~std::uint32_t{7}) + 8;
}
inline const unsigned char* NextTableStart(const void* start, std::uint32_t size) {
    return static_cast<const unsigned char*>(start) + (size & ~std::uint32_t{7}) + 8;
}

// The query object of the process that the library's load fills. Calls
// answer from it until a later opening replaces it (data_set_retry.h).
extern CQueryWhereabouts QueryWhereabouts;

}  // namespace whereabouts
