// The one narrow interface between the library and the operating system:
// the reading half of the platform layer. The core calls nothing else of the
// OS; each platform implements these calls in a file of its own
// (os_unix.cpp, os_win.cpp). All paths and names are NUL-terminated UTF-16.
//
// The rooms of the tree, each using only those to its left; this is the
// reading half of platform, which with the writing half (folder_writer.h) is
// the only room that calls the operating system:
//   platform (reading half) <- query + dataset <- libwhereabouts
//     (one core: dataset loads the records query reads; query's
//     entry takes the answering query object from dataset)
//   details: over the core (libwhereabouts_details)
//   platform (writing half) <- datakit (and the record layouts) <- tools
//   tools: over details, datakit and the core
// The libraries link the reading half only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace whereabouts::platform {

// Longest path in UTF-16 units, terminating NUL included: MAX_PATH on
// Windows, PATH_MAX on Linux (whose UTF-8 bytes never need more units).
// Path buffers of this size live on the load path only, never on the query
// path.
#ifdef _WIN32
constexpr int MaxPathUnits = 260;
#else
constexpr int MaxPathUnits = 4096;
#endif

// The separator between folders in a path ('/' or '\').
extern const char16_t PathSeparator;

// ---- Time --------------------------------------------------------------

// Waits at least the given milliseconds (none for 0 or less).
void SleepMilliseconds(int milliseconds);

// Whole milliseconds since an arbitrary fixed point; never goes back, also
// when the wall clock is set. A wait of at least n milliseconds ends when the
// value has grown by more than n, as the first millisecond may be a part.
std::uint64_t MonotonicMilliseconds();

// ---- Files -------------------------------------------------------------

using FileHandle = std::intptr_t;
constexpr FileHandle InvalidFile = -1;

// Opens an existing regular file for reading, sharing it with other readers.
// A missing file, a folder or device of that name, or one that cannot be
// opened gives InvalidFile.
FileHandle OpenFileForReading(const char16_t* path);

// The size of an open file. False when it cannot be read, or does not fit in
// 32 bits below 0xFFFFFFFF (the value that stands for a failed size).
bool SizeOfFile(FileHandle file, std::uint32_t* size);

// Reads `bytes` bytes into buffer, going on until every byte is in or a read
// fails. *done receives the number of bytes read. True when all were read.
bool ReadFromFile(FileHandle file, void* buffer, std::uint32_t bytes, std::uint32_t* done);

void CloseFile(FileHandle file);

// ---- Folders -------------------------------------------------------------

using VisitName = void (*)(const char16_t* name, void* context);

// Calls visit once for each name in folder that begins with prefix and ends
// with suffix (the pattern prefix*suffix), in no particular order. A folder
// that does not exist or cannot be listed visits nothing.
void ListFolder(const char16_t* folder, const char16_t* prefix, const char16_t* suffix,
                VisitName visit, void* context);

// The folder of the running executable, without a trailing separator (a root
// folder keeps its own). False, with folder untouched, when it cannot be had
// or does not fit in room units.
bool ExecutableFolder(char16_t* folder, std::size_t room);

// Linux build only (the Windows library finds its data beside the executable
// alone, and its platform file has no such calls):
//
// The folder of the loaded binary, shared library or executable, that holds
// the code at address: absolute, symbolic links resolved, no trailing
// separator. False, with folder untouched, when it cannot be had or does not
// fit in room units.
bool LibraryFolder(const void* address, char16_t* folder, std::size_t room);

// True when path names an existing folder (a trailing separator is allowed).
// On Windows only programs ask, and the writing half has it
// (program_place_win.cpp).
bool FolderExists(const char16_t* path);

// What a process's environment says of a setting.
enum class SettingState {
    Unset,     // not given, or given empty
    Set,       // given: its value is in the caller's buffer
    Unusable,  // given, but longer than the buffer takes
};

// The environment variable name (ASCII) as UTF-16 into value (room units,
// NUL included). A process that runs with more rights than its user's
// (set-user-ID, set-group-ID or file capabilities) never reads its
// environment: there every setting is Unset.
SettingState EnvironmentSetting(const char* name, char16_t* value, std::size_t room);

// The identity of a file as the system keeps it: which file it is (Linux:
// device and inode; Windows: volume serial number and file index), its size,
// and the times of its last write and of its last change (of content or of
// what the system keeps of it: a rename, new times set), in ticks of the
// wall clock. A file written again, or replaced, has another identity,
// unless the change falls within one tick of the time the system keeps.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
    std::int64_t Modified = 0;
    std::int64_t Changed = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// ---- Folders read as one snapshot ----------------------------------------
//
// A folder opened once, whose files are then listed, sized and opened
// relative to it. On Linux the open folder itself is held, so a folder put
// in its place under the same path (an exchange of folders) is not seen by
// the calls below; FolderUnchanged tells afterwards whether the path still
// names it (one that another took the place of may be emptied next). Where
// that cannot be had (Windows), the folder is named by its path and
// FolderUnchanged tells whether its listing changed meanwhile.

struct Folder;  // opaque, owned by the platform layer

// Null when path names no folder that can be opened.
Folder* OpenFolder(const char16_t* path);
void CloseFolder(Folder* folder);

// As ListFolder, in the opened folder.
void ListFolderIn(Folder* folder, const char16_t* prefix, const char16_t* suffix, VisitName visit,
                  void* context);

// The size of the regular file name in folder, without opening it (a file
// that another process holds without sharing can still be sized). False
// when there is no such file, its size cannot be had, or it does not fit in
// 32 bits below 0xFFFFFFFF.
// *identity (when given) receives the file's identity (above) where the
// platform tells it without opening the file (Linux), and *identified
// whether it did.
bool FileSizeIn(Folder* folder, const char16_t* name, std::uint32_t* size,
                FileIdentity* identity = nullptr, bool* identified = nullptr);

// Opens the regular file name in folder as OpenFileForReading does. On
// InvalidFile, *busy tells whether the file is there but another process
// keeps it from being opened for now (a sharing or lock violation), which
// is worth trying again.
FileHandle OpenFileIn(Folder* folder, const char16_t* name, bool* busy);

// True when what was listed and opened of the folder is whole: where the
// open folder is held, the path still names it; elsewhere it still lists
// what it listed when it was opened (the same names, sizes and times) and
// no file of it was missing when opened.
bool FolderUnchanged(Folder* folder);

// Moves an open file back to its first byte. False on failure.
bool RewindFile(FileHandle file);

// ---- What the system says of a file -------------------------------------

// Ticks of the wall clock per second: nanoseconds since 1970 on Linux, 100
// nanoseconds since 1601 on Windows, as file times are kept.
extern const std::int64_t WallClockTicksPerSecond;
std::int64_t WallClockTicks();

// The identity of an open file. False when the system cannot tell.
bool IdentityOfFile(FileHandle file, FileIdentity* identity);

// ---- Shared sections ---------------------------------------------------

struct Section;  // opaque, owned by the platform layer

// The longest that opening a named section waits for locks that other
// processes hold, and the longest that closing one waits (a process that
// ends must not hang on a stopped one).
constexpr int SectionWaitMilliseconds = 5000;
constexpr int SectionCloseWaitMilliseconds = 250;

enum class SectionAccess { ReadOnly, ReadWrite };

// Creates the named section with size bytes, zero-filled, or opens it when
// it exists already; *existed tells which. Of several processes that create
// one name at once, exactly one gets existed == false. A section lives until
// its last holder closes it or ends. Names are private to the current user
// and made of ASCII letters, digits, '_', '-' and '.'. A null name gives a
// private section that no other process can open. A size of 0 fails. Null on
// failure, also when the name is taken by something this user cannot trust
// or when other processes keep it locked for longer than waitMilliseconds
// (at most SectionWaitMilliseconds).
// The creator of a named section is its loader until it calls EndSectionLoad
// or ends.
Section* CreateOrOpenSection(const char16_t* name, std::uint32_t size, bool* existed,
                             int waitMilliseconds = SectionWaitMilliseconds);

// The creator of a section has filled it: it is no longer its loader.
void EndSectionLoad(Section* section);

// For a named section: true while its creator is still its loader, that is
// has neither called EndSectionLoad nor ended. A waiter that finds the load
// unfinished while this is false knows the creator died in its load.
bool SectionLoaderAlive(Section* section);

// Swaps a named section that its creator left unfinished for a new one under
// the same name, keeping this process's hold. Call it only after finding the
// section's content unfinished while SectionLoaderAlive was false: the
// platform cannot tell a finished load from an abandoned one. When the name
// still refers to this section and its loader has gone, a new zero-filled
// section of size bytes replaces it and this process becomes its creator
// (*existed == false); when the name refers to another section (one that a
// process put there already) or to this one with its loader alive, this
// process opens that (*existed == true). Unmap the view first. False on
// failure; the section must then still be closed.
bool ReplaceAbandonedSection(Section* section, std::uint32_t size, bool* existed,
                             int waitMilliseconds = SectionWaitMilliseconds);

// Maps the whole section. *viewSize receives the bytes mapped: the size its
// creator gave it, rounded up to whole pages where the platform does so.
// A private section is always writable. One view per section at a time.
// Null on failure.
void* MapSection(Section* section, SectionAccess access, std::size_t* viewSize);

// Unmaps a view that MapSection gave for this section; any other pointer is
// left alone.
void UnmapSection(Section* section, void* view);

// Gives up this process's hold on the section and frees it. Unmap its view
// first. Waits for other processes' locks at most waitMilliseconds, and never
// longer than SectionCloseWaitMilliseconds.
void CloseSection(Section* section, int waitMilliseconds = SectionCloseWaitMilliseconds);

// ---- What every library of ours in one process shares --------------------

// The waits of a process for other processes' locks and loads, summed over
// every binary of ours that it loads (the library, the details library, a
// program with the core linked in): a process waits at most
// SectionWaitMilliseconds in all to open, and SectionCloseWaitMilliseconds
// in all to close, however many of them it loads. Updated atomically.
struct alignas(8) ProcessWaits {
    std::uint32_t Marker;
    std::uint32_t Reserved;
    std::uint64_t OpeningMilliseconds;
    std::uint64_t ClosingMilliseconds;
};

// The record of this process: that of the first binary of ours it loaded,
// found from any of them (Linux: through a note each binary carries;
// Windows: a section named after the process). Never null.
ProcessWaits* SharedProcessWaits();

// Milliseconds left of total, of which *used (a field of the record) have
// gone, never below 0.
int WaitLeft(std::uint64_t* used, int total);

// Adds milliseconds to *used.
void ChargeWait(std::uint64_t* used, std::uint64_t milliseconds);

// Linux build only: how many processes hold the named section right now
// (*thisProcess: whether this one is among them); -1 when that cannot be
// told. Creates, opens and locks nothing.
int SectionHolders(const char16_t* name, bool* thisProcess);

}  // namespace whereabouts::platform
