#include "dataset/data_reading.h"

#include <cstring>
#include <new>

#include "dataset/data_set_info.h"
#include "dataset/data_set_retry.h"
#include "dataset/file_identities.h"
#include "dataset/optional_tables.h"
#include "dataset/plan_data_set.h"
#include "dataset/region_descriptor.h"
#include "query/query_object.h"

namespace whereabouts {
namespace {

struct Reading {
    bool Active = false;
    std::uint64_t Deadline = 0;
    FolderReading Folders[2];
    UpdateBinding Binding;
    int Unreadable[2] = {0, 0};  // files found unreadable, by folder
    bool Away[2] = {false, false};  // the folder was moved aside and not back in time
    bool Vanished = false;          // a listed file was gone when it was to be opened
    // When waits for busy files end: two seconds of wall time from the first
    // busy file, failed opens included. 0 until a file is found busy.
    std::uint64_t BusyUntil = 0;
    unsigned char* Chunk = nullptr;  // streaming buffer while the reading lasts
    std::uint32_t ChunkBytes = 0;
    // Fingerprints already taken, valid while Unreadable stays as it was.
    bool FolderPrintValid[2] = {false, false};
    int FolderPrintUnreadable[2] = {0, 0};
    Fingerprint FolderPrint[2];
    // When the reading began, and what the update folder's information file
    // was (Named: it is there; Known: its identity was had).
    std::int64_t StartTicks = 0;
    bool InfoNamed = false;
    bool InfoKnown = false;
    platform::FileIdentity Info;
    // The fingerprint of a load in progress.
    bool LoadHashing = false;
    bool LoadTainted = false;
    FingerprintHasher LoadHasher;
};

Reading TheReading;

constexpr std::uint32_t ChunkBytesWanted = 16 * 1024;

// The pieces in which a load reads a file into its place and hashes it.
constexpr std::uint32_t HashPieceBytes = 64 * 1024;

// The fixed tables in the order a folder's fingerprint takes them.
constexpr int FingerprintOrder[] = {AllFileInfoFile,      CityCodeFile,    CountryCodeFile,
                                    ProvinceAndCityFile,  CountryNameFile, CompanyAndCardFile};

const char16_t* FolderPath(int folder) { return folder == BaseFolderKind ? BaseDataDir : UpdateDataDir; }

// The file name of a table: "CityCode.dat", "HandSetCode_13.dat".
void TableFileName(int index, std::int32_t prefix, char16_t* name) {
    std::size_t at = 0;
    if (index == HandSetCodeFile) {
        HandSetFileName(prefix, name);
        while (name[at] != 0) ++at;
    } else {
        for (const char16_t* c = DataFileNames[index]; *c != 0; ++c) name[at++] = *c;
    }
    for (const char16_t* c = DataFileExtension; *c != 0; ++c) name[at++] = *c;
    name[at] = 0;
}

void ListHandSetName(const char16_t* name, void* context) {
    auto* folder = static_cast<FolderReading*>(context);
    std::int32_t prefix = 0;
    if (!IsHandSetFileName(name, &prefix)) return;
    TableFile& file = folder->HandSets[prefix];
    if (file.Named) return;  // the same name once more
    file.Named = true;
    file.Listed = platform::FileSizeIn(folder->Folder, name, &file.Size, &file.Listing, &file.Identified);
}

// The optional tables, which a folder may lack.
constexpr int OptionalOrder[] = {ProvinceAndCityEnFile, CarrierNameEnFile, CountryNameEnFile,
                                 TimeZoneCodeFile,      TimeZoneNameFile,  NumberKindFile};

void ListFolderTables(FolderReading& folder) {
    char16_t name[platform::MaxPathUnits];
    for (int index : OptionalOrder) {
        TableFileName(index, 0, name);
        TableFile& file = folder.Fixed[index];
        file.Listed = platform::FileSizeIn(folder.Folder, name, &file.Size, &file.Listing, &file.Identified);
        file.Named = file.Listed;
    }
    for (int index : FingerprintOrder) {
        TableFileName(index, 0, name);
        TableFile& file = folder.Fixed[index];
        file.Listed = platform::FileSizeIn(folder.Folder, name, &file.Size, &file.Listing, &file.Identified);
        file.Named = file.Listed;
    }
    platform::ListFolderIn(folder.Folder, HandSetNameStart, DataFileExtension, ListHandSetName,
                           &folder);
}

void MarkUnreadable(int folder, TableFile& file) {
    if (file.Unreadable) return;
    file.Unreadable = true;
    // Its bytes are in the load's fingerprint, but not in the region.
    if (file.Hashed && TheReading.LoadHashing) TheReading.LoadTainted = true;
    ++TheReading.Unreadable[folder];
    if (file.Handle != platform::InvalidFile) {
        platform::CloseFile(file.Handle);
        file.Handle = platform::InvalidFile;
    }
}

// Opens a file of the reading once, trying again while another process
// keeps it busy, within the reading's budget for such waits.
platform::FileHandle OpenNamed(platform::Folder* folder, const char16_t* name) {
    for (int pause = 5;; pause = pause < 40 ? pause * 2 : 40) {
        bool busy = false;
        const platform::FileHandle handle = platform::OpenFileIn(folder, name, &busy);
        if (handle != platform::InvalidFile || !busy) return handle;
        const std::uint64_t now = platform::MonotonicMilliseconds();
        if (TheReading.BusyUntil == 0) TheReading.BusyUntil = now + BusyFileWaitMilliseconds;
        const std::uint64_t until =
            TheReading.BusyUntil < TheReading.Deadline ? TheReading.BusyUntil : TheReading.Deadline;
        if (now >= until) return platform::InvalidFile;
        const std::uint64_t left = until - now;
        platform::SleepMilliseconds(
            static_cast<int>(left < static_cast<std::uint64_t>(pause) ? left : pause));
    }
}

// Opens the folder at path. One that is missing while the data tool is
// exchanging it is waited for, within the reading's bound; *away tells when
// it did not come back in time.
platform::Folder* OpenFolderAcrossExchange(const char16_t* path, bool* away) {
    *away = false;
    platform::Folder* folder = platform::OpenFolder(path);
    if (folder != nullptr || !FolderInExchange(path)) return folder;
    while (platform::MonotonicMilliseconds() < TheReading.Deadline) {
        platform::SleepMilliseconds(5);
        folder = platform::OpenFolder(path);
        if (folder != nullptr) return folder;
    }
    *away = true;
    return nullptr;
}

// The listed file, open and at its first byte; false when it is unreadable.
bool OpenAtStart(int folder, int index, std::int32_t prefix, TableFile& file) {
    if (!file.Listed || file.Unreadable) return false;
    if (!file.OpenTried) {
        file.OpenTried = true;
        char16_t name[platform::MaxPathUnits];
        TableFileName(index, prefix, name);
        file.Handle = OpenNamed(TheReading.Folders[folder].Folder, name);
        if (file.Handle == platform::InvalidFile) {
            // Gone since the listing: the folder is being replaced or
            // cleared, and what it holds now is to be read anew.
            std::uint32_t ignored = 0;
            if (!platform::FileSizeIn(TheReading.Folders[folder].Folder, name, &ignored))
                TheReading.Vanished = true;
            MarkUnreadable(folder, file);
            return false;
        }
        // The size it has now; a file that changed since the listing is
        // read as it is now, the plan's room permitting.
        std::uint32_t size = 0;
        if (!platform::SizeOfFile(file.Handle, &size)) {
            MarkUnreadable(folder, file);
            return false;
        }
        file.Size = size;
        return true;
    }
    if (!platform::RewindFile(file.Handle)) {
        MarkUnreadable(folder, file);
        return false;
    }
    return true;
}

// Streams an open file, from its first byte, through the hasher as a table
// of tag; false (and the file unreadable) when it cannot be read whole.
bool HashOpenFile(FingerprintHasher& hasher, std::uint32_t tag, int folder, TableFile& file) {
    unsigned char small[4096];
    unsigned char* chunk = TheReading.Chunk != nullptr ? TheReading.Chunk : small;
    const std::uint32_t room = TheReading.Chunk != nullptr ? TheReading.ChunkBytes : sizeof small;
    hasher.BeginTable(tag, file.Size);
    for (std::uint32_t left = file.Size; left != 0;) {
        const std::uint32_t take = left < room ? left : room;
        std::uint32_t done = 0;
        if (!platform::ReadFromFile(file.Handle, chunk, take, &done)) {
            MarkUnreadable(folder, file);
            return false;
        }
        hasher.Add(chunk, take);
        left -= take;
    }
    return true;
}

bool HashFile(FingerprintHasher& hasher, std::uint32_t tag, int folder, int index,
              std::int32_t prefix, TableFile& file) {
    if (!OpenAtStart(folder, index, prefix, file)) return false;
    return HashOpenFile(hasher, tag, folder, file);
}

// A table as a region's fingerprint names it: by its folder too, since the
// same bytes load otherwise as a base table than as an update.
std::uint32_t RegionTableTag(int folder, int index, std::int32_t prefix) {
    const std::uint32_t table = index == HandSetCodeFile ? HandSetTableTag(prefix) : FixedTableTag(index);
    return (folder == UpdateFolderKind ? 0x100u : 0u) + table;
}

// The plan that a region's layout follows: the version, the planned sizes
// and the planned handset directory.
void HashRegionLayout(FingerprintHasher& hasher, std::uint32_t layoutVersion) {
    const CQueryWhereabouts& q = OpeningQueryObject();
    std::uint32_t words[9 + OptionalFileCount + 2 * HandSetDirectorySlots] = {
        layoutVersion,        q.HandSetCodeSize, q.CompanyAndCardSize,
        q.CountryCodeSize,    q.CountryNameSize, q.CityCodeSize,
        q.ProvinceAndCitySize, q.AllFileInfoSize, static_cast<std::uint32_t>(q.HandSetDirectoryCount)};
    std::uint32_t n = 9;
    for (int i = 0; i < OptionalFileCount; ++i) words[n++] = OptionalTableSize(FirstOptionalFile + i);
    for (int i = 0; i < q.HandSetDirectoryCount && i < HandSetDirectorySlots; ++i) {
        words[n++] = static_cast<std::uint32_t>(q.HandSetDirectory[i].Prefix);
        words[n++] = q.HandSetDirectory[i].Size;
    }
    constexpr std::uint32_t LayoutTag = 0x54554F4C;  // "LOUT"
    hasher.AddTable(LayoutTag, words, n * sizeof(std::uint32_t));
}

// What ReadReadingFile would take, streamed through the hasher instead of
// placed: 1 with *size when the load would read the file.
int HashReadingFile(FingerprintHasher& hasher, int folder, int index, std::int32_t prefix,
                    std::uint32_t room, std::uint32_t* size) {
    TableFile* file = ReadingFile(folder, index, prefix);
    if (file == nullptr || !file->Listed || !OpenAtStart(folder, index, prefix, *file)) return 0;
    if (file->Size > room) return 0;
    if (!HashOpenFile(hasher, RegionTableTag(folder, index, prefix), folder, *file)) return 0;
    *size = file->Size;
    return 1;
}

// One pass over the folder; false when a file turned out unreadable on the
// way (the pass is then to be made again without it).
bool TryFolderFingerprint(int folder, Fingerprint* print) {
    FolderReading& f = TheReading.Folders[folder];
    FingerprintHasher hasher;
    for (int index : FingerprintOrder) {
        TableFile& file = f.Fixed[index];
        if (!file.Listed || file.Unreadable) continue;
        if (!HashFile(hasher, FixedTableTag(index), folder, index, 0, file)) return false;
    }
    for (int prefix = LowestHandSetPrefix; prefix <= HighestHandSetPrefix; ++prefix) {
        TableFile& file = f.HandSets[prefix];
        if (!file.Listed || file.Unreadable) continue;
        if (!HashFile(hasher, HandSetTableTag(prefix), folder, HandSetCodeFile, prefix, file))
            return false;
    }
    *print = hasher.Finish();
    return true;
}

bool FolderHoldsTables(const FolderReading& f) {
    for (int index : FingerprintOrder)
        if (f.Fixed[index].Listed && !f.Fixed[index].Unreadable) return true;
    for (int index : OptionalOrder)
        if (f.Fixed[index].Listed && !f.Fixed[index].Unreadable) return true;
    for (int prefix = LowestHandSetPrefix; prefix <= HighestHandSetPrefix; ++prefix)
        if (f.HandSets[prefix].Listed && !f.HandSets[prefix].Unreadable) return true;
    return false;
}

void CloseFolderReading(FolderReading& f) {
    for (TableFile& file : f.Fixed)
        if (file.Handle != platform::InvalidFile) platform::CloseFile(file.Handle);
    for (TableFile& file : f.HandSets)
        if (file.Handle != platform::InvalidFile) platform::CloseFile(file.Handle);
    if (f.Folder != nullptr) platform::CloseFolder(f.Folder);
    f = FolderReading{};
}

// Whether the folder's listing names its information file, whatever kind
// of file stands there.
bool InfoFileNamed(platform::Folder* folder) {
    struct Search {
        std::size_t Units;
        bool Found;
    } search{sizeof DataSetInfoFileName / sizeof DataSetInfoFileName[0] - 1, false};
    platform::ListFolderIn(
        folder, DataSetInfoFileName, u"",
        [](const char16_t* name, void* context) {
            auto* s = static_cast<Search*>(context);
            std::size_t n = 0;
            while (name[n] != 0) ++n;
            s->Found |= n == s->Units;
        },
        &search);
    return search.Found;
}

// What the update folder's information file says of its base. One that is
// there but cannot be read vouches for none.
InfoBinding ReadUpdateBinding(platform::Folder* folder, Fingerprint* base) {
    if (folder == nullptr) return InfoBinding::None;
    std::uint32_t size = 0;
    const bool sized = platform::FileSizeIn(folder, DataSetInfoFileName, &size);
    if (!sized && !InfoFileNamed(folder)) return InfoBinding::None;
    TheReading.InfoNamed = true;
    const platform::FileHandle file =
        sized ? OpenNamed(folder, DataSetInfoFileName) : platform::InvalidFile;
    if (file == platform::InvalidFile) return InfoBinding::Unreadable;
    TheReading.InfoKnown = platform::IdentityOfFile(file, &TheReading.Info);
    // The streaming buffer holds its first InfoFileMaxBytes bytes.
    char* text = reinterpret_cast<char*>(TheReading.Chunk);
    std::uint32_t take = 0, done = 0;
    bool read = text != nullptr && TheReading.ChunkBytes >= InfoFileMaxBytes &&
                platform::SizeOfFile(file, &size);
    if (read) {
        take = size < InfoFileMaxBytes ? size : static_cast<std::uint32_t>(InfoFileMaxBytes);
        read = platform::ReadFromFile(file, text, take, &done);
    }
    platform::CloseFile(file);
    if (!read) return InfoBinding::Unreadable;
    return ReadInfoBinding(text, take, take == size, base);
}

}  // namespace

bool DataReadingActive() { return TheReading.Active; }

bool BeginDataReading(std::uint64_t deadline, bool openFiles) {
    if (TheReading.Active) return false;
    TheReading = Reading{};
    TheReading.Active = true;
    TheReading.Deadline = deadline;
    TheReading.StartTicks = platform::WallClockTicks();
    TheReading.Chunk = new (std::nothrow) unsigned char[ChunkBytesWanted];
    TheReading.ChunkBytes = TheReading.Chunk != nullptr ? ChunkBytesWanted : 0;
    for (int folder = BaseFolderKind; folder <= UpdateFolderKind; ++folder) {
        FolderReading& f = TheReading.Folders[folder];
        // An empty path would be the current folder; never read that.
        if (FolderPath(folder)[0] != 0)
            f.Folder = OpenFolderAcrossExchange(FolderPath(folder), &TheReading.Away[folder]);
        if (f.Folder != nullptr) ListFolderTables(f);
    }
    // An update folder made for another base would mix two numberings of
    // the name tables: the base alone is used then.
    UpdateBinding& binding = TheReading.Binding;
    const InfoBinding read =
        ReadUpdateBinding(TheReading.Folders[UpdateFolderKind].Folder, &binding.MadeForBase);
    binding.Named = read == InfoBinding::Base;
    binding.Unreadable = read == InfoBinding::Unreadable;
    if (binding.Unreadable ||
        (binding.Named && !(ReadingFolderFingerprint(BaseFolderKind) == binding.MadeForBase))) {
        binding.SetAside = true;
        CloseFolderReading(TheReading.Folders[UpdateFolderKind]);
        TheReading.FolderPrintValid[UpdateFolderKind] = false;
    }
    // Every file is opened now: the load then reads only files that were
    // there together, and a folder that changed meanwhile shows it
    // (DataReadingUnchanged).
    bool identified = true;
    for (const FolderReading& f : TheReading.Folders) {
        for (const TableFile& file : f.Fixed) identified = identified && (!file.Listed || file.Identified);
        for (const TableFile& file : f.HandSets) identified = identified && (!file.Listed || file.Identified);
    }
    if (openFiles || !identified) {
        for (int folder = BaseFolderKind; folder <= UpdateFolderKind; ++folder) {
            FolderReading& f = TheReading.Folders[folder];
            if (f.Folder == nullptr) continue;
            for (int index : FingerprintOrder)
                if (f.Fixed[index].Listed) OpenAtStart(folder, index, 0, f.Fixed[index]);
            for (int prefix = LowestHandSetPrefix; prefix <= HighestHandSetPrefix; ++prefix)
                if (f.HandSets[prefix].Listed)
                    OpenAtStart(folder, HandSetCodeFile, prefix, f.HandSets[prefix]);
        }
    }
    return true;
}

void EndDataReading() {
    if (!TheReading.Active) return;
    CloseFolderReading(TheReading.Folders[BaseFolderKind]);
    CloseFolderReading(TheReading.Folders[UpdateFolderKind]);
    delete[] TheReading.Chunk;
    TheReading.Chunk = nullptr;
    TheReading.Active = false;
}

bool DataReadingFilesStayed() { return !TheReading.Vanished; }

bool DataReadingUnchanged() {
    if (TheReading.Vanished) return false;
    for (const FolderReading& f : TheReading.Folders)
        if (f.Folder != nullptr && !platform::FolderUnchanged(f.Folder)) return false;
    return true;
}

TableFile* ReadingFile(int folder, int index, std::int32_t prefix) {
    if (!TheReading.Active || folder < BaseFolderKind || folder > UpdateFolderKind) return nullptr;
    FolderReading& f = TheReading.Folders[folder];
    TableFile* file = nullptr;
    if (index == HandSetCodeFile) {
        if (prefix < LowestHandSetPrefix || prefix > HighestHandSetPrefix) return nullptr;
        file = &f.HandSets[prefix];
    } else if (index >= 0 && index < DataFileNameCount) {
        file = &f.Fixed[index];
    }
    return file != nullptr && file->Named ? file : nullptr;
}

int ReadReadingFile(int folder, int index, std::int32_t prefix, void* buffer, std::uint32_t room,
                    std::uint32_t* size) {
    TableFile* file = ReadingFile(folder, index, prefix);
    if (file == nullptr || !file->Listed || !OpenAtStart(folder, index, prefix, *file)) return 0;
    if (file->Size > room) return 0;
    // Read in pieces, each hashed as soon as it is placed, while it is still
    // in the cache: the fingerprint is of what the region was loaded from,
    // not of what the file holds later.
    const bool hashing = TheReading.LoadHashing;
    if (hashing) {
        TheReading.LoadHasher.BeginTable(RegionTableTag(folder, index, prefix), file->Size);
        file->Hashed = true;  // a read that fails now leaves the load's fingerprint untrue
    }
    auto* place = static_cast<unsigned char*>(buffer);
    for (std::uint32_t at = 0; at < file->Size;) {
        const std::uint32_t take = file->Size - at < HashPieceBytes ? file->Size - at : HashPieceBytes;
        std::uint32_t done = 0;
        if (!platform::ReadFromFile(file->Handle, place + at, take, &done)) {
            MarkUnreadable(folder, *file);
            return 0;
        }
        if (hashing) TheReading.LoadHasher.Add(place + at, take);
        at += take;
    }
    *size = file->Size;
    return 1;
}

void MarkReadingFileUnreadable(int folder, int index, std::int32_t prefix) {
    if (TableFile* file = ReadingFile(folder, index, prefix)) MarkUnreadable(folder, *file);
}

Fingerprint ReadingFolderFingerprint(int folder) {
    if (TheReading.FolderPrintValid[folder] &&
        TheReading.FolderPrintUnreadable[folder] == TheReading.Unreadable[folder])
        return TheReading.FolderPrint[folder];
    Fingerprint print;
    // Each failed pass takes one more file out; there are only so many.
    while (!TryFolderFingerprint(folder, &print)) {
    }
    TheReading.FolderPrint[folder] = print;
    TheReading.FolderPrintValid[folder] = true;
    TheReading.FolderPrintUnreadable[folder] = TheReading.Unreadable[folder];
    return print;
}

Fingerprint ReadingRegionFingerprint(std::uint32_t layoutVersion) {
    // The load's own steps (load_table_region.cpp), each file taken as the
    // load takes it.
    const CQueryWhereabouts& q = OpeningQueryObject();
    FingerprintHasher hasher;
    HashRegionLayout(hasher, layoutVersion);
    std::uint32_t size = 0;
    for (int i = 0; i < q.HandSetDirectoryCount; ++i) {
        const HandSetDirectoryEntry& entry = q.HandSetDirectory[i];
        HashReadingFile(hasher, BaseFolderKind, HandSetCodeFile, entry.Prefix, entry.Size, &size);
        const TableFile* update = ReadingFile(UpdateFolderKind, HandSetCodeFile, entry.Prefix);
        if (update != nullptr && update->Listed && !update->Unreadable && update->Size != 0)
            HashReadingFile(hasher, UpdateFolderKind, HandSetCodeFile, entry.Prefix, update->Size,
                            &size);
    }
    const struct {
        int Index;
        std::uint32_t Room;
    } fixed[] = {{CompanyAndCardFile, q.CompanyAndCardSize},
                 {CountryCodeFile, q.CountryCodeSize},
                 {CountryNameFile, q.CountryNameSize},
                 {CityCodeFile, q.CityCodeSize},
                 {ProvinceAndCityFile, q.ProvinceAndCitySize}};
    for (const auto& table : fixed) {
        size = 0;
        if (HashReadingFile(hasher, UpdateFolderKind, table.Index, 0, table.Room, &size) && size != 0)
            continue;
        HashReadingFile(hasher, BaseFolderKind, table.Index, 0, table.Room, &size);
    }
    HashReadingFile(hasher, BaseFolderKind, AllFileInfoFile, 0, sizeof(AllFileInfoRecord), &size);
    HashReadingFile(hasher, UpdateFolderKind, AllFileInfoFile, 0, AllFileInfoRoom(q.AllFileInfoSize),
                    &size);
    // The optional tables after it, each from the folder the load takes it
    // from.
    for (int index = FirstOptionalFile; index < FirstOptionalFile + OptionalFileCount; ++index) {
        const std::uint32_t room = OptionalTableSize(index);
        const int folder = OptionalTableFolder(index);
        if (room != 0 && folder >= 0) HashReadingFile(hasher, folder, index, 0, room, &size);
    }
    return hasher.Finish();
}

Fingerprint ReadingRegionFingerprint() { return ReadingRegionFingerprint(RegionLayoutVersion); }

void BeginLoadFingerprint() {
    TheReading.LoadHasher.Reset();
    HashRegionLayout(TheReading.LoadHasher, RegionLayoutVersion);
    TheReading.LoadTainted = false;
    TheReading.LoadHashing = true;
    for (FolderReading& f : TheReading.Folders) {
        for (TableFile& file : f.Fixed) file.Hashed = false;
        for (TableFile& file : f.HandSets) file.Hashed = false;
    }
}

bool FinishLoadFingerprint(Fingerprint* print) {
    TheReading.LoadHashing = false;
    *print = TheReading.LoadHasher.Finish();
    return !TheReading.LoadTainted;
}

bool ReadingUpdateInUse() { return FolderHoldsTables(TheReading.Folders[UpdateFolderKind]); }

int ReadingUnreadableCount() { return TheReading.Unreadable[0] + TheReading.Unreadable[1]; }

UpdateBinding ReadingUpdateBinding() { return TheReading.Binding; }

bool ReadingComplete() {
    // An information file that could not be read may be one held for a
    // moment: the update folder set aside for it is tried again.
    if (TheReading.Binding.Unreadable) return false;
    for (int folder = BaseFolderKind; folder <= UpdateFolderKind; ++folder) {
        const FolderReading& f = TheReading.Folders[folder];
        if (TheReading.Away[folder]) return false;
        if (f.Folder == nullptr) continue;
        auto lacking = [](const TableFile& file) {
            return file.Named && (!file.Listed || file.Unreadable);
        };
        for (const TableFile& file : f.Fixed)
            if (lacking(file)) return false;
        for (const TableFile& file : f.HandSets)
            if (lacking(file)) return false;
    }
    return true;
}

std::int64_t ReadingStartTicks() { return TheReading.StartTicks; }

bool ReadingFileIdentities(FileIdentities* identities) {
    identities->Count = 0;
    bool whole = true;
    auto add = [&](int folder, std::uint32_t tag, const platform::FileIdentity& id) {
        FileIdentityRecord& r = identities->Files[identities->Count++];
        r = FileIdentityRecord{static_cast<std::uint32_t>(folder), tag, id.Device, id.Inode, id.Size, id.Modified,
                               id.Changed};
    };
    // An open file's identity is that of what was read; one not opened (yet)
    // is known by its listing.
    auto addFile = [&](int folder, std::uint32_t tag, const TableFile& file) {
        if (!file.Listed) return;
        platform::FileIdentity id;
        if (file.Handle != platform::InvalidFile && platform::IdentityOfFile(file.Handle, &id)) {
            add(folder, tag, id);
        } else if (!file.OpenTried && file.Identified) {
            add(folder, tag, file.Listing);
        } else {
            whole = false;
        }
    };
    for (int folder = BaseFolderKind; folder <= UpdateFolderKind; ++folder) {
        const FolderReading& f = TheReading.Folders[folder];
        for (int index : FingerprintOrder) addFile(folder, FixedTableTag(index), f.Fixed[index]);
        for (int index : OptionalOrder) addFile(folder, FixedTableTag(index), f.Fixed[index]);
        for (int prefix = LowestHandSetPrefix; prefix <= HighestHandSetPrefix; ++prefix)
            addFile(folder, HandSetTableTag(prefix), f.HandSets[prefix]);
    }
    if (TheReading.InfoNamed) {
        if (TheReading.InfoKnown)
            add(UpdateFolderKind, InfoFileTag, TheReading.Info);
        else
            whole = false;
    }
    return whole;
}

}  // namespace whereabouts
