/*
 * Plans and loads a data set into a mapped section through the global query object, and releases
 * it on destruction. A step that fails returns early and leaves Loaded() false. The state lives in
 * globals, so a second live object would overwrite the first one's handle and view.
 */
#include "data_set_region.h"

#include "dataset/data_files.h"
#include "dataset/plan_data_set.h"
#include "dataset/region_descriptor.h"
#include "platform/platform.h"
#include "query/query_object.h"

namespace whereabouts::bench {

DataSetRegion::DataSetRegion(const std::string& dataDir) {
    // The folder is ASCII in every build tree we run in; wider text would
    // not be a path this program was given.
    if (dataDir.size() + 1 > platform::MaxPathUnits) return;
    for (std::size_t i = 0; i < dataDir.size(); ++i) BaseDataDir[i] = static_cast<unsigned char>(dataDir[i]);
    BaseDataDir[dataDir.size()] = 0;

    if (PlanDataSet() == 0) return;
    CQueryWhereabouts& q = QueryWhereabouts;
    bool existed = false;
    const auto sectionBytes = static_cast<std::uint32_t>(PlannedSectionBytes());
    // The handle goes straight into the global object, the only place the destructor looks, so it
    // is still there after an early return below.
    q.SectionHandle = platform::CreateOrOpenSection(nullptr, sectionBytes, &existed);
    if (q.SectionHandle == nullptr) return;
    std::size_t viewSize = 0;
    void* view = platform::MapSection(q.SectionHandle, platform::SectionAccess::ReadWrite, &viewSize);
    if (view == nullptr) return;
    q.ViewBase = view;
    q.ViewSize = viewSize;
    Loaded_ = LoadAndPublishRegion(view, viewSize) == 1;
}

DataSetRegion::~DataSetRegion() {
    CQueryWhereabouts& q = QueryWhereabouts;
    q.ReleaseRegion();
    q.ClearTableStarts();
}

}  // namespace whereabouts::bench
