// The identities of the files a region was loaded from, as the system gave
// them to the creator (platform::FileIdentity), kept in the region so that a
// process whose files have exactly those identities attaches without
// reading them.
//
// The creator vouches for the list only when every file it read had been
// neither written nor changed for TrustMarginSeconds before its reading
// began: a file changed in the same tick of the system's clock as a later
// write could have one identity for two contents (the racy case), and a
// file changed that close to the reading is not trusted. Any file that
// could not be opened or read, or a folder that changed during the
// reading, also leaves the list unvouched for. Processes of the same user
// can still put anything into a region or a file, as always.
//
// Fixed-width fields and offsets from the view start: 32-bit and 64-bit
// processes share it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dataset/data_files.h"

namespace whereabouts {

constexpr std::uint32_t FileIdentitiesMarker = 0x53444946;  // "FIDS"

// How old a file must be, by its last write and change, for its identity to
// vouch for its content.
constexpr int TrustMarginSeconds = 2;

struct FileIdentityRecord {
    std::uint32_t Folder;  // 0 base, 1 update
    std::uint32_t Table;   // FixedTableTag or HandSetTableTag; InfoFileTag for the information file
    std::uint64_t Device;
    std::uint64_t Inode;
    std::uint64_t Size;
    std::int64_t Modified;
    std::int64_t Changed;
};
static_assert(sizeof(FileIdentityRecord) == 48);
static_assert(offsetof(FileIdentityRecord, Device) == 8);
static_assert(offsetof(FileIdentityRecord, Changed) == 40);

constexpr std::uint32_t InfoFileTag = 0x4F464E49;  // "INFO"

// Every file a reading can take: the fixed tables and the handset tables of
// both folders, and the update folder's information file.
constexpr int FileIdentitySlots = 2 * (DataFileNameCount + 90) + 1;

struct FileIdentities {
    std::uint32_t Marker;
    std::uint32_t Count;
    std::uint32_t Vouched;  // 1 when the creator vouches for the list
    std::uint32_t Reserved;
    std::int64_t ReadingStart;  // wall-clock ticks when the reading began
    FileIdentityRecord Files[FileIdentitySlots];
};
static_assert(offsetof(FileIdentities, ReadingStart) == 16);
static_assert(offsetof(FileIdentities, Files) == 24);
static_assert(sizeof(FileIdentities) % 8 == 0);

// The identities of the files of the active reading (data_reading.h), in a
// fixed order, from their open handles: false when some file the reading
// lists is not open or the system cannot tell its identity.
bool ReadingFileIdentities(FileIdentities* identities);

// What the creator publishes: the identities of the files it read, vouched
// for when they all are older than the margin before its reading began and
// the reading found every file whole.
void RecordFileIdentities(FileIdentities* region);

// Whether a region's list vouches for this process's reading: the creator
// vouched for it, and every file this reading lists has exactly the
// identity recorded, and no other file is recorded.
bool FileIdentitiesVouchFor(const FileIdentities* region);

}  // namespace whereabouts
