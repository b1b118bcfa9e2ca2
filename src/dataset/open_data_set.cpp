#include "dataset/open_data_set.h"

#include <cstring>

#include "dataset/plan_data_set.h"
#include "dataset/region_descriptor.h"
#include "platform/platform.h"
#include "query/query_object.h"

namespace whereabouts {
namespace {

DataSetRole Role = DataSetRole::NoRegion;

int GiveUpRegion(CQueryWhereabouts& q) {
    q.ReleaseRegion();
    q.ClearTableStarts();
    Role = DataSetRole::NoRegion;
    return 0;
}

// Loads this process's plan into a section of its own that no other
// process sees: used when the shared region cannot be trusted.
int LoadPrivateRegion(CQueryWhereabouts& q, std::uint32_t sectionBytes) {
    bool existed = false;
    q.SectionHandle = platform::CreateOrOpenSection(nullptr, sectionBytes, &existed);
    if (q.SectionHandle == nullptr) return 0;
    q.RegionExisted = 0;
    std::size_t viewSize = 0;
    void* view = platform::MapSection(q.SectionHandle, platform::SectionAccess::ReadWrite,
                                      &viewSize);
    if (view == nullptr) return GiveUpRegion(q);
    q.ViewBase = view;
    q.ViewSize = viewSize;
    if (!LoadAndPublishRegion(view, viewSize)) return GiveUpRegion(q);
    Role = DataSetRole::Private;
    return 1;
}

}  // namespace

DataSetRole CurrentDataSetRole() { return Role; }

int OpenDataSet() {
    CQueryWhereabouts& q = QueryWhereabouts;

    // 1.
    if (q.SectionHandle != nullptr && q.ViewBase != nullptr) return 1;

    // 2.
    if (PlanDataSet() == 0) return 0;
    const std::uint32_t sectionBytes =
        static_cast<std::uint32_t>(SectionBytesFor(TableRegionBytes()));

    // 3. A name that cannot be used safely (taken by another user, locked
    // for too long, no room for shared memory) leaves the data set private.
    bool existed = false;
    q.SectionHandle = platform::CreateOrOpenSection(MapDataSectionName, sectionBytes, &existed);
    if (q.SectionHandle == nullptr) return LoadPrivateRegion(q, sectionBytes);

    // A region whose creator died in its load is replaced by the first
    // waiter that sees it; the others then attach to the new one. Bounded,
    // so that creators dying one after another cost a few rounds at most.
    for (int round = 0;; ++round) {
        // 4.
        q.RegionExisted = existed ? 1 : 0;
        if (!existed) ResetUpdateFlag();
        const auto access =
            existed ? platform::SectionAccess::ReadOnly : platform::SectionAccess::ReadWrite;

        // 5.
        std::size_t viewSize = 0;
        void* view = platform::MapSection(q.SectionHandle, access, &viewSize);
        if (view == nullptr) {
            GiveUpRegion(q);
            return LoadPrivateRegion(q, sectionBytes);
        }
        q.ViewBase = view;
        q.ViewSize = viewSize;

        // 6, 7. Creator: load and publish.
        if (!existed) {
            const int loaded = LoadAndPublishRegion(view, viewSize);
            platform::EndSectionLoad(q.SectionHandle);
            if (!loaded) return GiveUpRegion(q);
            Role = DataSetRole::Creator;
            return 1;
        }

        // A section too small for this process's data is no load of it in
        // progress, whoever holds its loader mutex: nothing to wait for.
        if (viewSize < sectionBytes) {
            GiveUpRegion(q);
            return LoadPrivateRegion(q, sectionBytes);
        }

        // Attached: use the region only once its creator has completed it,
        // with the layout the creator loaded.
        const RegionDescriptor* published = DescriptorOf(view, viewSize);
        const std::uint32_t state =
            published != nullptr
                ? WaitForRegionState(published, RegionWaitMilliseconds, q.SectionHandle)
                : RegionFailed;
        if (state == RegionLoading && round < MaxRegionReplacements &&
            !platform::SectionLoaderAlive(q.SectionHandle)) {
            platform::UnmapSection(q.SectionHandle, view);
            q.ViewBase = nullptr;
            q.ViewSize = 0;
            if (platform::ReplaceAbandonedSection(q.SectionHandle, sectionBytes, &existed))
                continue;
            GiveUpRegion(q);
            return LoadPrivateRegion(q, sectionBytes);
        }
        RegionDescriptor descriptor;
        bool usable = false;
        if (state == RegionComplete) {
            std::memcpy(&descriptor, published, sizeof descriptor);
            usable = DescriptorChecksOut(descriptor, viewSize);
        }
        if (!usable) {
            // 8. Failed, unfinished or unreadable: not this process's region.
            GiveUpRegion(q);
            return LoadPrivateRegion(q, sectionBytes);
        }
        AdoptDescriptorLayout(descriptor);
        if (!AttachTableRegion()) return GiveUpRegion(q);
        Role = DataSetRole::Attached;
        return 1;
    }
}

}  // namespace whereabouts
