#include "dataset/data_files.h"
#include "dataset/data_reading.h"
#include "dataset/data_set_retry.h"
#include "dataset/open_data_set.h"
#include "dataset/optional_tables.h"
#include "dataset/plan_data_set.h"
#include "query/query_object.h"

namespace whereabouts {
namespace {

// Sets start, then tests the base copy of the table; 0 when it is not
// there or cannot be sized (in the active reading, when there is one).
template <typename T>
int PlaceAndTest(const T*& start, const unsigned char* position, int baseIndex) {
    start = reinterpret_cast<const T*>(position);
    if (DataReadingActive()) {
        const TableFile* file = ReadingFile(BaseFolderKind, baseIndex);
        return file != nullptr && file->Listed ? 1 : 0;
    }
    std::uint32_t size;
    return DataFileSize(baseIndex, &size);
}

}  // namespace

int AttachTableRegion() {
    CQueryWhereabouts& q = OpeningQueryObject();
    // 1.
    if (q.ViewBase == nullptr) return 0;
    const auto* region = static_cast<const unsigned char*>(q.ViewBase);
    // 2 to 8.
    q.HandSetCodeTables = reinterpret_cast<const HandSetCodeRecord*>(region);
    if (!PlaceAndTest(q.CompanyAndCardTable, NextTableStart(region, q.HandSetCodeSize),
                      CompanyAndCardFile))
        return 0;
    if (!PlaceAndTest(q.CountryCodeTable, NextTableStart(q.CompanyAndCardTable, q.CompanyAndCardSize),
                      CountryCodeFile))
        return 0;
    if (!PlaceAndTest(q.CountryNameTable, NextTableStart(q.CountryCodeTable, q.CountryCodeSize),
                      CountryNameFile))
        return 0;
    if (!PlaceAndTest(q.CityCodeTable, NextTableStart(q.CountryNameTable, q.CountryNameSize),
                      CityCodeFile))
        return 0;
    if (!PlaceAndTest(q.ProvinceAndCityTable, NextTableStart(q.CityCodeTable, q.CityCodeSize),
                      ProvinceAndCityFile))
        return 0;
    if (!PlaceAndTest(q.AllFileInfoTable,
                      NextTableStart(q.ProvinceAndCityTable, q.ProvinceAndCitySize),
                      AllFileInfoFile))
        return 0;
    // No table start beyond the view is ever followed.
    const auto* end = reinterpret_cast<const unsigned char*>(q.AllFileInfoTable) +
                      AllFileInfoRoom(q.AllFileInfoSize);
    if (static_cast<std::uint64_t>(end - region) > q.ViewSize) return 0;
    // The optional tables, placed as the loading process placed them; they
    // need no file of this process's own.
    if (OptionalTablesOffset() + OptionalTablesBytes() > q.ViewSize) return 0;
    PlaceOptionalTables();
    // 9.
    return 1;
}

}  // namespace whereabouts
