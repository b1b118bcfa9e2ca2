// Puts the global query object back into the state of a freshly constructed
// one: no region, no plan. A test that laid a region out in memory of its own
// forgets it; one that opened real sections releases them first.
#pragma once

#include "dataset/data_set_retry.h"
#include "query/query_object.h"

namespace whereabouts::testing {

enum class HeldRegion { Forget, Release };

// Also ends any later opening to come, and releases the query objects that
// later openings made: calls answer from QueryWhereabouts again.
inline void ResetQueryObject(HeldRegion held = HeldRegion::Release) {
    EndDataSetRetries();
    CQueryWhereabouts& q = QueryWhereabouts;
    if (held == HeldRegion::Release) q.ReleaseRegion();
    q.ClearTableStarts();
    q.SectionHandle = nullptr;
    q.ViewBase = nullptr;
    q.ViewSize = 0;
    q.RegionExisted = 0;
    q.CountryCodeSize = q.CountryNameSize = q.CityCodeSize = q.ProvinceAndCitySize = 0;
    q.HandSetCodeSize = q.AllFileInfoSize = q.CompanyAndCardSize = 0;
    q.ProvinceAndCityEnSize = q.CarrierNameEnSize = q.CountryNameEnSize = 0;
    q.TimeZoneCodeSize = q.TimeZoneNameSize = q.NumberKindSize = 0;
    for (auto& entry : q.HandSetDirectory) entry = HandSetDirectoryEntry{0, 0};
    q.HandSetDirectoryCount = 0;
}

}  // namespace whereabouts::testing
