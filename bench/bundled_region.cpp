#include "bundled_region.h"

#include "dataset/data_files.h"
#include "dataset/load_table_region.h"
#include "dataset/plan_data_set.h"
#include "query/query_object.h"

namespace whereabouts::bench {

BundledRegion::BundledRegion(const std::string& dataDir) {
    // The folder is ASCII in every build tree we run in; wider text would
    // not be a path this program was given.
    if (dataDir.size() + 1 > platform::MaxPathUnits) return;
    for (std::size_t i = 0; i < dataDir.size(); ++i) BaseDataDir[i] = static_cast<unsigned char>(dataDir[i]);
    BaseDataDir[dataDir.size()] = 0;

    if (PlanDataSet() == 0) return;
    Storage.assign((TableRegionBytes() + 7) / 8, 0);
    CQueryWhereabouts& q = QueryWhereabouts;
    q.ViewBase = Storage.data();
    q.ViewSize = Storage.size() * sizeof(std::uint64_t);
    Loaded_ = LoadTableRegion() == 1;
}

BundledRegion::~BundledRegion() {
    // The storage is this object's own: forget it rather than unmap it.
    CQueryWhereabouts& q = QueryWhereabouts;
    q.ClearTableStarts();
    q.ViewBase = nullptr;
    q.ViewSize = 0;
}

}  // namespace whereabouts::bench
