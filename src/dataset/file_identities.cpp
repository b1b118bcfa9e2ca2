/*
 * Records in a region which files its creator read, and lets a later process compare its own files
 * with that list. Both sides build the list with ReadingFileIdentities, whose fixed order lets
 * records be compared by position.
 */
#include "dataset/file_identities.h"

#include <cstring>

#include "dataset/data_reading.h"
#include "platform/platform.h"

namespace whereabouts {

void RecordFileIdentities(FileIdentities* region) {
    FileIdentities own{};
    own.Marker = FileIdentitiesMarker;
    own.ReadingStart = ReadingStartTicks();
    const bool whole = ReadingFileIdentities(&own) && ReadingUnreadableCount() == 0 && DataReadingUnchanged();
    // A file written or changed within the margin before the reading could
    // be written again within the same tick, keeping its identity.
    const std::int64_t settled = own.ReadingStart - TrustMarginSeconds * platform::WallClockTicksPerSecond;
    // Strictly older: a file changed exactly 2 seconds before the reading began still leaves the
    // list unvouched for.
    bool vouched = whole;
    for (std::uint32_t i = 0; i < own.Count && vouched; ++i)
        vouched = own.Files[i].Modified < settled && own.Files[i].Changed < settled;
    own.Vouched = vouched ? 1 : 0;
    std::memcpy(region, &own, sizeof own);
}

bool FileIdentitiesVouchFor(const FileIdentities* region) {
    FileIdentities recorded;
    std::memcpy(&recorded, region, sizeof recorded);
    // Count sizes the comparison below, so it must not exceed the array.
    if (recorded.Marker != FileIdentitiesMarker || recorded.Vouched != 1 || recorded.Count > FileIdentitySlots)
        return false;
    FileIdentities own{};
    if (!ReadingFileIdentities(&own) || ReadingUnreadableCount() != 0 || own.Count != recorded.Count) return false;
    // Comparing bytes works because the fields fill the record's 48 bytes (4 + 4 + 5 * 8), without
    // padding.
    return std::memcmp(own.Files, recorded.Files, own.Count * sizeof(FileIdentityRecord)) == 0;
}

}  // namespace whereabouts
