// One reading of the two data folders. Each folder is opened once; its
// tables are found by one listing; every file listed is then opened once,
// relative to its folder, and kept open until the reading ends, so that a
// folder exchanged meanwhile is never mixed with its predecessor. Planning
// takes the sizes of the open files, and the load reads each file once,
// hashing the bytes as it places them: the fingerprint of a region is that
// of the bytes it was loaded from, whatever happens to the files meanwhile.
//
// A file that cannot be opened or read whole counts as absent from the
// fingerprint and is not loaded.
#pragma once

#include <cstdint>

#include "dataset/data_files.h"
#include "dataset/data_fingerprint.h"
#include "platform/platform.h"

namespace whereabouts {

enum DataFolderKind : int { BaseFolderKind = 0, UpdateFolderKind = 1 };

// The lowest and highest handset prefix a table file name can carry.
constexpr int LowestHandSetPrefix = 10;
constexpr int HighestHandSetPrefix = 99;

// The longest that one opening of the data set waits in all for files that
// another process holds open without sharing (a scanner, a backup tool),
// before it gives them up: wall time from the first busy file on.
constexpr int BusyFileWaitMilliseconds = 2000;

struct TableFile {
    bool Named = false;    // the folder's listing has the name
    bool Listed = false;   // the folder holds it as a file and it could be sized
    std::uint32_t Size = 0;
    platform::FileHandle Handle = platform::InvalidFile;
    bool OpenTried = false;
    // Its identity as the listing found it, where the platform tells it
    // without opening the file.
    bool Identified = false;
    platform::FileIdentity Listing;
    bool Unreadable = false;  // could not be opened or read whole
    bool Hashed = false;      // read into the load's fingerprint
};

struct FolderReading {
    platform::Folder* Folder = nullptr;
    TableFile Fixed[DataFileNameCount];          // by DataFileIndex; HandSetCodeFile unused
    TableFile HandSets[HighestHandSetPrefix + 1];  // by prefix
};

// Whether a reading is in progress; the data set functions (planning,
// loading) use it when it is, and a reading of their own when not.
bool DataReadingActive();

// Begins a reading of BaseDataDir and UpdateDataDir; deadline is the
// monotonic time (platform::MonotonicMilliseconds) after which no wait for a
// busy file, or for a folder that the data tool is exchanging, goes on. An
// update folder whose information file names another base than this one,
// or whose binding cannot be read (data_set_info.h), is set aside: the
// reading then holds the base alone.
// False when a reading is active already.
// Every file the folders list is opened now, unless openFiles is false and
// the listing told the identity of every file (Linux, whose folders are
// held open): each is then opened when it is first read, and a process that
// only compares identities opens none.
bool BeginDataReading(std::uint64_t deadline, bool openFiles = true);

// Closes every file and both folders.
void EndDataReading();

// Whether what was read of both folders is whole: each is still the folder
// at its path, or lists what it listed (platform::FolderUnchanged), and no
// file they listed was gone when it was to be opened. The data tool removes
// the files of a folder that it has put another in place of, so a reading of
// that one may have found it half emptied.
bool DataReadingUnchanged();

// Whether every file that was opened so far was still there when it was to
// be opened. Files are read through the folders as they were held when the
// reading began, so a folder that another took the place of since is read
// whole; one whose files were removed meanwhile is not.
bool DataReadingFilesStayed();

// The file of a fixed table (DataFileIndex 0, 2 to 6) or of a handset prefix
// (index HandSetCodeFile) in one folder of the active reading; null when the
// folder's listing does not name it (a handset name that cannot be sized is
// given, not Listed).
TableFile* ReadingFile(int folder, int index, std::int32_t prefix = 0);

// Reads a listed file whole into buffer (room bytes), from its first byte:
// 1 with *size its size, or 0 when it is not listed, larger than room, or
// cannot be opened or read (it then counts as unreadable from here on).
int ReadReadingFile(int folder, int index, std::int32_t prefix, void* buffer, std::uint32_t room,
                    std::uint32_t* size);

// Counts a listed file as unreadable from here on: for a load that could
// not use what it read (no memory to merge it), so that the fingerprint
// leaves it out as the region does.
void MarkReadingFileUnreadable(int folder, int index, std::int32_t prefix = 0);

// The fingerprint of one folder of the reading, by the convention of
// data_fingerprint.h, over the files that can be read whole.
Fingerprint ReadingFolderFingerprint(int folder);

// The fingerprint of the region that a load of this reading gives, by the
// query object's plan: the layout version, the planned layout, then every
// file the load takes, in the order it takes them, each with its folder,
// table and bytes. Reads the files (a process that attaches compares it
// with the fingerprint its creator loaded). A version other than
// RegionLayoutVersion gives the fingerprint a build of that layout would
// take.
Fingerprint ReadingRegionFingerprint(std::uint32_t layoutVersion);
Fingerprint ReadingRegionFingerprint();

// Begins the fingerprint of a load: from here on every file that
// ReadReadingFile reads is hashed as it is placed, after the layout of the
// query object's plan. FinishLoadFingerprint gives the fingerprint of what
// was read; false when a file that was hashed was then left out of the load
// (MarkReadingFileUnreadable), so that the fingerprint does not tell what
// the region holds.
void BeginLoadFingerprint();
bool FinishLoadFingerprint(Fingerprint* print);

// Whether the update folder of the reading holds a table that can be read.
bool ReadingUpdateInUse();

// How many files have been found unreadable so far.
int ReadingUnreadableCount();

// What the reading found about the update folder's information file.
struct UpdateBinding {
    bool Named = false;       // its information file names a base
    bool Unreadable = false;  // it is there, but its binding cannot be read
    bool SetAside = false;    // the folder is not used: another base, or unreadable
    Fingerprint MadeForBase;
};
UpdateBinding ReadingUpdateBinding();

// Whether the reading holds every table its folders list: none busy,
// unreadable or gone since the listing, no folder away in the middle of an
// exchange (folder_exchange.h), and no update folder set aside for an
// information file that could not be read. A process whose data set lacks any of
// them tries again later (data_set_retry.h).
bool ReadingComplete();

// The wall-clock ticks (platform::WallClockTicks) when the reading began,
// before it opened any file.
std::int64_t ReadingStartTicks();

}  // namespace whereabouts
