#include "dataset/open_data_set.h"

#include <cstring>

#include "dataset/data_reading.h"
#include "dataset/data_set_retry.h"
#include "dataset/plan_data_set.h"
#include "dataset/region_descriptor.h"
#include "platform/platform.h"
#include "query/query_object.h"

namespace whereabouts {
namespace {

DataSetRole Role = DataSetRole::NoRegion;
DataSetIdentity Identity;

// Milliseconds left until deadline, never below 0.
int Remaining(std::uint64_t deadline) {
    const std::uint64_t now = platform::MonotonicMilliseconds();
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

void CopyName(char16_t (&to)[SectionNameUnits], const char16_t* from) {
    std::size_t i = 0;
    for (; from != nullptr && from[i] != 0 && i + 1 < SectionNameUnits; ++i) to[i] = from[i];
    to[i] = 0;
}

// The time left of the opening's one bound: every wait takes from it.
std::uint64_t Deadline = 0;

// Lets go of a region the opening will not use; its close waits only for
// what is left of the bound.
int GiveUpRegion(CQueryWhereabouts& q) {
    if (q.ViewBase != nullptr) platform::UnmapSection(q.SectionHandle, q.ViewBase);
    q.ViewBase = nullptr;
    q.ViewSize = 0;
    if (q.SectionHandle != nullptr) platform::CloseSection(q.SectionHandle, Remaining(Deadline));
    q.SectionHandle = nullptr;
    q.ClearTableStarts();
    Role = DataSetRole::NoRegion;
    return 0;
}

// Loads this process's plan into a section of its own that no other
// process sees: used when no shared region can be had safely.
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
    if (!LoadAndPublishRegion(view, viewSize, &Identity.Data)) return GiveUpRegion(q);
    Identity.Fingerprinted = true;
    Role = DataSetRole::Private;
    return 1;
}

// The fingerprint of the region this process's reading would load, taken
// (by reading the files) only when it is needed: a process that creates
// the region under the primary name needs none beforehand, as its load
// fingerprints what it reads.
class OwnPrint {
public:
    const Fingerprint& Get() {
        if (!known_) {
            value_ = ReadingRegionFingerprint();
            known_ = true;
        }
        return value_;
    }
    bool Known() const { return known_; }

private:
    bool known_ = false;
    Fingerprint value_;
};

enum class Outcome {
    Used,        // this process holds the region, as creator or attached
    NotOurs,     // the name holds another data set, or cannot be used
    NoRegion,    // the data itself does not load: no region at all
};

// Takes the completed region of a checked descriptor, which holds the data
// of fingerprint print.
Outcome AttachTo(CQueryWhereabouts& q, const RegionDescriptor& descriptor, const void* view, bool primary,
                 const Fingerprint& print) {
    if (primary) Identity.Primary = PrimaryRegion::SameData;
    Identity.Fingerprinted = true;
    Identity.Data = print;
    AdoptDescriptorLayout(descriptor);
    if (!AttachTableRegion()) {
        GiveUpRegion(q);
        return Outcome::NoRegion;
    }
    AdoptDescriptorIndex(descriptor, view);
    Role = DataSetRole::Attached;
    return Outcome::Used;
}

// Creates and loads, or attaches to, the region under name for the data of
// fingerprint print.
Outcome UseRegion(CQueryWhereabouts& q, const char16_t* name, bool primary, OwnPrint& print,
                  std::uint32_t sectionBytes, std::uint64_t deadline) {
    bool existed = false;
    q.SectionHandle = platform::CreateOrOpenSection(name, sectionBytes, &existed, Remaining(deadline));
    if (q.SectionHandle == nullptr) {
        if (primary) Identity.Primary = PrimaryRegion::Unusable;
        return Outcome::NotOurs;
    }

    // A region whose creator died in its load is replaced by the first
    // waiter that sees it; the others then attach to the new one. Bounded,
    // so that creators dying one after another cost a few rounds at most.
    for (int round = 0;; ++round) {
        q.RegionExisted = existed ? 1 : 0;
        if (!existed) ResetUpdateFlag(Remaining(deadline));
        const auto access =
            existed ? platform::SectionAccess::ReadOnly : platform::SectionAccess::ReadWrite;
        std::size_t viewSize = 0;
        void* view = platform::MapSection(q.SectionHandle, access, &viewSize);
        if (view == nullptr) {
            GiveUpRegion(q);
            if (primary) Identity.Primary = PrimaryRegion::Unusable;
            return Outcome::NotOurs;
        }
        q.ViewBase = view;
        q.ViewSize = viewSize;

        // Creator: say which layout (and, when known, which data) it is
        // for, load, publish the fingerprint of what it loaded.
        if (!existed) {
            if (RegionDescriptor* d = DescriptorOf(view, viewSize)) {
                PublishLayoutVersion(d);
                if (print.Known()) PublishIntendedPrint(d, print.Get());
            }
            const int loaded = LoadAndPublishRegion(view, viewSize, &Identity.Data);
            platform::EndSectionLoad(q.SectionHandle);
            if (!loaded) {
                GiveUpRegion(q);
                return Outcome::NoRegion;
            }
            Identity.Fingerprinted = true;
            if (primary) Identity.Primary = PrimaryRegion::Absent;
            Role = DataSetRole::Creator;
            return Outcome::Used;
        }

        // Attached: only a region its creator completed from this data, with
        // the layout the creator loaded. A section too small for this data
        // is no load of it in progress, whoever holds its loader mutex: its
        // state is taken as it is, without waiting.
        const bool couldHoldThisData = viewSize >= sectionBytes;
        const RegionDescriptor* published = DescriptorOf(view, viewSize);
        RegionDescriptor descriptor;
        // A region completed from the very files of this reading, as the
        // identities its creator recorded and vouched for say, is taken
        // without reading them.
        if (published != nullptr && RegionStateOf(published) == RegionComplete &&
            LayoutVersionOf(published) == RegionLayoutVersion) {
            std::memcpy(&descriptor, published, sizeof descriptor);
            if (DescriptorChecksOut(descriptor, viewSize) && RegionVouchesForReading(descriptor, view)) {
                Identity.Vouched = !print.Known();
                return AttachTo(q, descriptor, view, primary, PrintOf(descriptor));
            }
        }
        const Fingerprint& mine = print.Get();
        const std::uint32_t state =
            published != nullptr
                ? WaitForRegionState(published, couldHoldThisData ? Remaining(deadline) : 0,
                                     q.SectionHandle, &mine)
                : RegionFailed;
        // A region of another layout, or one under load for other data, is
        // another data set's.
        const std::uint32_t version = published != nullptr ? LayoutVersionOf(published) : 0;
        Fingerprint intended;
        const bool otherIntended =
            published != nullptr &&
            ((version != 0 && version != RegionLayoutVersion) ||
             (state == RegionLoading && IntendedPrintOf(published, &intended) && !(intended == mine)));
        if (state == RegionLoading && !otherIntended && round < MaxRegionReplacements &&
            !platform::SectionLoaderAlive(q.SectionHandle)) {
            platform::UnmapSection(q.SectionHandle, view);
            q.ViewBase = nullptr;
            q.ViewSize = 0;
            if (platform::ReplaceAbandonedSection(q.SectionHandle, sectionBytes, &existed,
                                                  Remaining(deadline)))
                continue;
            GiveUpRegion(q);
            if (primary) Identity.Primary = PrimaryRegion::Unusable;
            return Outcome::NotOurs;
        }
        bool usable = false;
        if (state == RegionComplete) {
            std::memcpy(&descriptor, published, sizeof descriptor);
            usable = DescriptorChecksOut(descriptor, viewSize);
        }
        const bool ours = usable && PrintOf(descriptor) == mine;
        if (!ours) {
            GiveUpRegion(q);
            if (primary)
                Identity.Primary = usable || otherIntended ? PrimaryRegion::OtherData
                                                           : PrimaryRegion::Unusable;
            return Outcome::NotOurs;
        }
        return AttachTo(q, descriptor, view, primary, mine);
    }
}

// Records the region in use; 1.
int Opened(const char16_t* name, bool primary) {
    Identity.Role = Role;
    CopyName(Identity.SectionName, name);
    Identity.OnPrimarySection = primary;
    return 1;
}

// Ends the reading on every way out of the opening.
struct ReadingScope {
    ~ReadingScope() { EndDataReading(); }
};

// Plans the data set of the active reading and takes a region of it: the
// primary one when it holds this data or nobody holds it, else the one of
// this data set under a name of its own, else one of its own. 1 when a
// region is held.
int OpenFromReading(CQueryWhereabouts& q, std::uint64_t deadline) {
    const UpdateBinding binding = ReadingUpdateBinding();
    Identity.UpdateNamesBase = binding.Named;
    Identity.UpdateSetAside = binding.SetAside;
    Identity.UpdateMadeForBase = binding.MadeForBase;
    Identity.UpdateInUse = ReadingUpdateInUse();

    // 2.
    if (PlanDataSetFromReading() == 0) return 0;
    const std::uint64_t plannedBytes = PlannedSectionBytes();
    if (plannedBytes > 0xFFFFFFFFu) return 0;
    const auto sectionBytes = static_cast<std::uint32_t>(plannedBytes);

    // 3 to 7. The primary region when it holds this data or nobody holds
    // it; else the region of this data set under a name of its own.
    OwnPrint print;
    int opened = 0;
    const Outcome outcome = UseRegion(q, MapDataSectionName, true, print, sectionBytes, deadline);
    if (outcome == Outcome::Used) opened = Opened(MapDataSectionName, true);
    char16_t ownName[SectionNameUnits];
    if (outcome == Outcome::NotOurs && DataSetSectionName(print.Get(), ownName)) {
        const Outcome own = UseRegion(q, ownName, false, print, sectionBytes, deadline);
        if (own == Outcome::Used) opened = Opened(ownName, false);
        if (own == Outcome::NoRegion) return 0;
    }
    // No shared region can be had safely: one of its own.
    if (outcome == Outcome::NotOurs && opened == 0) {
        opened = LoadPrivateRegion(q, sectionBytes);
        Identity.Role = Role;
    }
    return opened;
}

}  // namespace

DataSetRole CurrentDataSetRole() { return Role; }

const DataSetIdentity& CurrentDataSetIdentity() { return Identity; }

DataSetReport CurrentDataSetReport() { return DataSetReport{Role, Identity}; }

void RestoreDataSetReport(const DataSetReport& report) {
    Role = report.Role;
    Identity = report.Identity;
}

bool DataSetSectionName(const Fingerprint& print, char16_t (&name)[SectionNameUnits]) {
    char text[33];
    FingerprintText(print, text);
    std::size_t length = 0;
    while (MapDataSectionName[length] != 0) ++length;
    if (length + 1 + 32 + 1 > SectionNameUnits) return false;
    std::size_t at = 0;
    for (; at < length; ++at) name[at] = MapDataSectionName[at];
    name[at++] = DataSetSectionSeparator;
    for (int i = 0; i < 32; ++i) name[at++] = static_cast<char16_t>(text[i]);
    name[at] = 0;
    return true;
}

int OpenDataSet() {
    BeginOpening();
    // 1.
    const CQueryWhereabouts& q = OpeningQueryObject();
    if (q.SectionHandle != nullptr && q.ViewBase != nullptr) {
        EndOpening();
        return 1;
    }
    bool complete = false;
    const int opened = OpenDataSetWithin(RegionWaitMilliseconds, &complete);
    ScheduleDataSetRetry(opened == 1 && complete);
    EndOpening();
    return opened;
}

int OpenDataSetWithin(int waitMilliseconds, bool* complete) {
    CQueryWhereabouts& q = OpeningQueryObject();
    *complete = false;
    // The bound is the process's: what other openings in it (of another
    // library of ours, or earlier ones of this) have taken is gone from it.
    platform::ProcessWaits* waits = platform::SharedProcessWaits();
    const std::uint64_t start = platform::MonotonicMilliseconds();
    const int left = platform::WaitLeft(&waits->OpeningMilliseconds, RegionWaitMilliseconds);
    const std::uint64_t deadline = start + static_cast<std::uint64_t>(left < waitMilliseconds ? left : waitMilliseconds);
    Deadline = deadline;
    struct Charge {
        platform::ProcessWaits* Waits;
        std::uint64_t Start;
        ~Charge() { platform::ChargeWait(&Waits->OpeningMilliseconds, platform::MonotonicMilliseconds() - Start); }
    } charge{waits, start};

    // One reading of both folders; begun anew when a folder changed while it
    // was listed, or lost a listed file before it was read. Files are opened
    // as they are read, through the folders as they were listed: a process
    // that takes a region vouched for by its files' identities opens none,
    // and one that read files reads anew when one of them was gone by then,
    // so that no region of files from two folders is answered from.
    ReadingScope scope;
    int opened = 0;
    for (int reading = 1;; ++reading) {
        Identity = DataSetIdentity{};
        Role = DataSetRole::NoRegion;
        if (!BeginDataReading(deadline, false)) return 0;
        if (!DataReadingUnchanged()) {
            // Still changing: no answers rather than answers from two folders.
            if (reading == MaxFolderReadings) return 0;
            EndDataReading();
            continue;
        }
        opened = OpenFromReading(q, deadline);
        if (opened != 1 || DataReadingFilesStayed() || reading == MaxFolderReadings) break;
        GiveUpRegion(q);
        EndDataReading();
    }
    // Whether the data set lacks a table that is there to be had: the load
    // may have found one more file unreadable.
    *complete = opened == 1 && ReadingComplete();
    return opened;
}

}  // namespace whereabouts
