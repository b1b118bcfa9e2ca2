/*
 * Clears the global query object by hand, field by field, so a field added to its class needs its
 * own line here.
 */
#include "reset_query_object.h"

#include "query/query_object.h"

namespace whereabouts::fixture {

void ResetQueryObject() {
    CQueryWhereabouts& q = QueryWhereabouts;
    // Runs first, while the table pointers and ViewSize still hold what the last opening left.
    q.ReleaseRegion();
    q.CountryCodeTable = nullptr;
    q.CountryNameTable = nullptr;
    q.CityCodeTable = nullptr;
    q.ProvinceAndCityTable = nullptr;
    q.HandSetCodeTables = nullptr;
    q.AllFileInfoTable = nullptr;
    q.CompanyAndCardTable = nullptr;
    q.RegionExisted = 0;
    q.CountryCodeSize = q.CountryNameSize = q.CityCodeSize = q.ProvinceAndCitySize = 0;
    q.HandSetCodeSize = q.AllFileInfoSize = q.CompanyAndCardSize = 0;
    // Clears the whole array, not just the first HandSetDirectoryCount entries.
    for (auto& entry : q.HandSetDirectory) entry = {0, 0};
    q.HandSetDirectoryCount = 0;
    q.ViewSize = 0;
}

}  // namespace whereabouts::fixture
