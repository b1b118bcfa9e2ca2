// Puts the global query object back into the state of a freshly constructed
// one: no region, no plan. A test that laid a region out in memory of its own
// forgets it; one that opened real sections releases them first.
#pragma once

#include "query/query_object.h"

namespace whereabouts::testing {

enum class HeldRegion { Forget, Release };

inline void ResetQueryObject(HeldRegion held = HeldRegion::Release) {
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
