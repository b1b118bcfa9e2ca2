// Win32 implementation of the platform interface. Paths and names are
// UTF-16 on both sides, so they pass through unchanged.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <new>

#include "platform/platform.h"

namespace whereabouts::platform {

// wchar_t is a UTF-16 unit on Windows: the core's char16_t text is handed to
// the wide Win32 calls as it is.
static_assert(sizeof(wchar_t) == sizeof(char16_t));
static_assert(sizeof(FileHandle) == sizeof(HANDLE));

const char16_t PathSeparator = u'\\';

namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

std::size_t Length(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c; }

// Whether name begins with head and ends with tail, ignoring the case of
// ASCII letters as the file system does.
bool MatchesPattern(const char16_t* name, const char16_t* head, const char16_t* tail) {
    const std::size_t n = Length(name), h = Length(head), t = Length(tail);
    if (n < h + t) return false;
    for (std::size_t i = 0; i < h; ++i)
        if (FoldAscii(name[i]) != FoldAscii(head[i])) return false;
    for (std::size_t i = 0; i < t; ++i)
        if (FoldAscii(name[n - t + i]) != FoldAscii(tail[i])) return false;
    return true;
}

}  // namespace

void SleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

// The performance counter, not GetTickCount64: the tick count advances in
// steps of the timer interrupt (15.6 ms by default), so a wait measured by
// it could end that much before its bound.
std::uint64_t MonotonicMilliseconds() {
    LARGE_INTEGER frequency, count;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&count);
    const std::uint64_t perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
    const std::uint64_t ticks = static_cast<std::uint64_t>(count.QuadPart);
    return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

namespace {

// Opens a regular disk file for reading, sharing it with other readers;
// *error receives the reason of a failure.
HANDLE OpenRegularFile(const wchar_t* path, DWORD* error) {
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = ::GetLastError();
        return INVALID_HANDLE_VALUE;
    }
    // Only a regular disk file: a device (a pipe, a console) of that name
    // counts as absent. A folder does not open without backup semantics.
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(file);
        *error = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    *error = ERROR_SUCCESS;
    return file;
}

}  // namespace

FileHandle OpenFileForReading(const char16_t* path) {
    DWORD error = 0;
    HANDLE file = OpenRegularFile(Wide(path), &error);
    if (file == INVALID_HANDLE_VALUE) return InvalidFile;
    return reinterpret_cast<FileHandle>(file);
}

bool SizeOfFile(FileHandle file, std::uint32_t* size) {
    LARGE_INTEGER bytes;
    if (!::GetFileSizeEx(AsHandle(file), &bytes)) return false;
    if (bytes.QuadPart < 0 || static_cast<ULONGLONG>(bytes.QuadPart) >= 0xFFFFFFFFull) return false;
    *size = static_cast<std::uint32_t>(bytes.QuadPart);
    return true;
}

bool ReadFromFile(FileHandle file, void* buffer, std::uint32_t bytes, std::uint32_t* done) {
    auto* at = static_cast<unsigned char*>(buffer);
    std::uint32_t got = 0;
    while (got < bytes) {
        DWORD n = 0;
        if (!::ReadFile(AsHandle(file), at + got, bytes - got, &n, nullptr)) break;
        if (n == 0) break;  // end of file before every byte was in
        got += n;
    }
    *done = got;
    return got == bytes;
}

void CloseFile(FileHandle file) { ::CloseHandle(AsHandle(file)); }

void ListFolder(const char16_t* folder, const char16_t* prefix, const char16_t* suffix,
                VisitName visit, void* context) {
    // folder, a separator unless it ends with one, prefix, '*', suffix, NUL.
    const std::size_t f = Length(folder), p = Length(prefix), s = Length(suffix);
    if (f == 0) return;
    const bool separated = folder[f - 1] == u'\\' || folder[f - 1] == u'/';
    if (f + (separated ? 0 : 1) + p + 1 + s + 1 > static_cast<std::size_t>(MaxPathUnits)) return;
    char16_t pattern[MaxPathUnits];
    std::size_t at = 0;
    for (std::size_t i = 0; i < f; ++i) pattern[at++] = folder[i];
    if (!separated) pattern[at++] = PathSeparator;
    for (std::size_t i = 0; i < p; ++i) pattern[at++] = prefix[i];
    pattern[at++] = u'*';
    for (std::size_t i = 0; i < s; ++i) pattern[at++] = suffix[i];
    pattern[at] = 0;

    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(Wide(pattern), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // The pattern may also match a file through its short 8.3 name;
        // only the long name counts.
        const auto* name = reinterpret_cast<const char16_t*>(found.cFileName);
        if (MatchesPattern(name, prefix, suffix)) visit(name, context);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
}

bool ExecutableFolder(char16_t* folder, std::size_t room) {
    wchar_t path[MaxPathUnits];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MaxPathUnits);
    // 0 is failure; a full buffer means the path was cut.
    if (n == 0 || n >= static_cast<DWORD>(MaxPathUnits)) return false;
    DWORD cut = n;
    while (cut > 0 && path[cut - 1] != L'\\' && path[cut - 1] != L'/') --cut;
    if (cut == 0) return false;
    // The separator goes, except after a drive ("C:\") or as the very first
    // unit: a root folder keeps its own.
    DWORD end = cut - 1;
    if (end == 0 || (end == 2 && path[1] == L':')) end = cut;
    if (static_cast<std::size_t>(end) + 1 > room) return false;
    for (DWORD i = 0; i < end; ++i) folder[i] = static_cast<char16_t>(path[i]);
    folder[end] = 0;
    return true;
}

// ---- Folders read as one snapshot ----------------------------------------
//
// Win32 opens files by path only, so a folder is its path, and a digest of
// its listing (every name with its size and times, and the folder's own
// creation time) taken at the open shows afterwards whether it changed.

struct Folder {
    wchar_t Path[MaxPathUnits];  // ends with a separator
    std::size_t Length;
    std::uint64_t Digest;
    // A file that was there when the folder was opened could not be found
    // later: the folder under the path was moved away meanwhile, though the
    // same one may be back by the time the listing is compared again.
    bool LostFile = false;
};

namespace {

void MixInto(std::uint64_t& digest, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i) {
        digest ^= p[i];
        digest *= 0x100000001B3ull;
    }
}

// The digest of the folder's listing; 0 when it cannot be listed.
std::uint64_t ListingDigest(const Folder& folder) {
    std::uint64_t digest = 0xCBF29CE484222325ull;
    wchar_t path[MaxPathUnits];
    if (folder.Length + 2 > static_cast<std::size_t>(MaxPathUnits)) return 0;
    for (std::size_t i = 0; i < folder.Length; ++i) path[i] = folder.Path[i];
    // The folder itself, by its path without the separator.
    path[folder.Length - 1] = 0;
    WIN32_FILE_ATTRIBUTE_DATA self;
    if (::GetFileAttributesExW(path, GetFileExInfoStandard, &self))
        MixInto(digest, &self.ftCreationTime, sizeof self.ftCreationTime);
    path[folder.Length - 1] = folder.Path[folder.Length - 1];
    path[folder.Length] = L'*';
    path[folder.Length + 1] = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW(path, &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    // The listing order of a folder is the same as long as its names are.
    do {
        std::size_t n = 0;
        while (found.cFileName[n] != 0) ++n;
        MixInto(digest, found.cFileName, n * sizeof(wchar_t) + sizeof(wchar_t));
        MixInto(digest, &found.nFileSizeHigh, sizeof found.nFileSizeHigh);
        MixInto(digest, &found.nFileSizeLow, sizeof found.nFileSizeLow);
        MixInto(digest, &found.ftLastWriteTime, sizeof found.ftLastWriteTime);
        MixInto(digest, &found.ftCreationTime, sizeof found.ftCreationTime);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return digest == 0 ? 1 : digest;
}

// The path of name in folder; false when it does not fit or name is no
// plain file name.
bool PathIn(const Folder& folder, const char16_t* name, wchar_t* path) {
    const std::size_t n = Length(name);
    if (n == 0 || folder.Length + n + 1 > static_cast<std::size_t>(MaxPathUnits)) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (name[i] == u'\\' || name[i] == u'/' || name[i] == u':') return false;
    for (std::size_t i = 0; i < folder.Length; ++i) path[i] = folder.Path[i];
    for (std::size_t i = 0; i < n; ++i) path[folder.Length + i] = static_cast<wchar_t>(name[i]);
    path[folder.Length + n] = 0;
    return true;
}

}  // namespace

Folder* OpenFolder(const char16_t* path) {
    if (path == nullptr || path[0] == 0) return nullptr;
    const std::size_t n = Length(path);
    const bool separated = path[n - 1] == u'\\' || path[n - 1] == u'/';
    if (n + (separated ? 0 : 1) + 2 > static_cast<std::size_t>(MaxPathUnits)) return nullptr;
    const DWORD attributes = ::GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return nullptr;
    Folder* folder = new (std::nothrow) Folder{};
    if (folder == nullptr) return nullptr;
    for (std::size_t i = 0; i < n; ++i) folder->Path[i] = static_cast<wchar_t>(path[i]);
    folder->Length = n;
    if (!separated) folder->Path[folder->Length++] = L'\\';
    folder->Path[folder->Length] = 0;
    folder->Digest = ListingDigest(*folder);
    // A folder that cannot be listed (digest 0) gives no reading that could
    // be checked afterwards: it may also have been moved away just now.
    if (folder->Digest == 0) {
        delete folder;
        return nullptr;
    }
    return folder;
}

void CloseFolder(Folder* folder) { delete folder; }

void ListFolderIn(Folder* folder, const char16_t* prefix, const char16_t* suffix, VisitName visit,
                  void* context) {
    if (folder == nullptr) return;
    ListFolder(reinterpret_cast<const char16_t*>(folder->Path), prefix, suffix, visit, context);
}

bool FileSizeIn(Folder* folder, const char16_t* name, std::uint32_t* size, FileIdentity*, bool* identified) {
    // The file index takes an open handle: no identity here.
    if (identified != nullptr) *identified = false;
    wchar_t path[MaxPathUnits];
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (folder == nullptr || !PathIn(*folder, name, path) ||
        !::GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ||
        data.nFileSizeHigh != 0 || data.nFileSizeLow == 0xFFFFFFFFu)
        return false;
    *size = data.nFileSizeLow;
    return true;
}

FileHandle OpenFileIn(Folder* folder, const char16_t* name, bool* busy) {
    *busy = false;
    wchar_t path[MaxPathUnits];
    if (folder == nullptr || !PathIn(*folder, name, path)) return InvalidFile;
    DWORD error = 0;
    HANDLE file = OpenRegularFile(path, &error);
    if (file == INVALID_HANDLE_VALUE) {
        *busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) folder->LostFile = true;
        return InvalidFile;
    }
    return reinterpret_cast<FileHandle>(file);
}

// A folder that cannot be listed now (digest 0) has changed: it was moved
// away, perhaps only for a moment.
bool FolderUnchanged(Folder* folder) {
    if (folder == nullptr || folder->LostFile) return false;
    const std::uint64_t digest = ListingDigest(*folder);
    return digest != 0 && digest == folder->Digest;
}

const std::int64_t WallClockTicksPerSecond = 10000000;

std::int64_t WallClockTicks() {
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    return static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
}

bool IdentityOfFile(FileHandle file, FileIdentity* identity) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (!::GetFileInformationByHandle(AsHandle(file), &info) ||
        !::GetFileInformationByHandleEx(AsHandle(file), FileBasicInfo, &basic, sizeof basic))
        return false;
    identity->Device = info.dwVolumeSerialNumber;
    identity->Inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    identity->Size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    identity->Modified = basic.LastWriteTime.QuadPart;
    identity->Changed = basic.ChangeTime.QuadPart;
    return true;
}

bool RewindFile(FileHandle file) {
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    return ::SetFilePointerEx(AsHandle(file), zero, nullptr, FILE_BEGIN) != 0;
}

// ---- Shared sections ----------------------------------------------------
//
// A section is a file mapping backed by the paging file. Named mappings live
// in the session's namespace; Windows removes one when its last handle and
// view are gone, also when a holder is killed. Of several processes creating
// one name at once, exactly one makes it; the others get ERROR_ALREADY_EXISTS.

struct Section {
    HANDLE Mapping;
    bool Private;  // unnamed: no other process can open it
    void* View;
    HANDLE Loader;  // the name's loader mutex; null for a private section
    bool Loading;   // this process owns the loader mutex: it creates and fills
};

namespace {

// Longest section name accepted, in units.
constexpr std::size_t MaxSectionNameUnits = 128;

// ASCII letters, digits, '_', '-' and '.', not beginning with '.': no
// backslash, so a name never reaches into another namespace ("Global\").
bool IsSectionName(const char16_t* name) {
    if (name[0] == 0 || name[0] == u'.') return false;
    std::size_t n = 0;
    for (; name[n] != 0; ++n) {
        const char16_t c = name[n];
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                             (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
        if (!allowed || n >= MaxSectionNameUnits) return false;
    }
    return true;
}

// The loader mutex of a section name: "<name>.loader". Its creator owns it
// from before the section exists until it ends its load; Windows marks it
// abandoned when the owner dies, so a waiter tells a dead creator at once.
HANDLE OpenLoaderMutex(const char16_t* name, bool* owned) {
    wchar_t loaderName[MaxSectionNameUnits + 8];
    std::size_t n = 0;
    for (; name[n] != 0; ++n) loaderName[n] = static_cast<wchar_t>(name[n]);
    for (const wchar_t* tail = L".loader"; *tail != 0; ++tail) loaderName[n++] = *tail;
    loaderName[n] = 0;
    ::SetLastError(ERROR_SUCCESS);
    HANDLE loader = ::CreateMutexW(nullptr, TRUE, loaderName);
    *owned = loader != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS;
    return loader;
}

// Takes the loader mutex without waiting; true when it was free or its
// owner died (then this process owns it).
bool TakeLoaderMutexNow(HANDLE loader) {
    const DWORD w = ::WaitForSingleObject(loader, 0);
    return w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
}

}  // namespace

Section* CreateOrOpenSection(const char16_t* name, std::uint32_t size, bool* existed, int) {
    if (existed == nullptr || size == 0) return nullptr;
    if (name != nullptr && !IsSectionName(name)) return nullptr;
    Section* s = new (std::nothrow) Section{};
    if (s == nullptr) return nullptr;
    bool owned = false;
    if (name != nullptr) {
        s->Loader = OpenLoaderMutex(name, &owned);
        if (s->Loader == nullptr) {
            delete s;
            return nullptr;
        }
    }
    ::SetLastError(ERROR_SUCCESS);
    s->Mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT,
                                      0, size, name == nullptr ? nullptr : Wide(name));
    const DWORD error = ::GetLastError();
    if (s->Mapping == nullptr) {
        if (owned) ::ReleaseMutex(s->Loader);
        if (s->Loader != nullptr) ::CloseHandle(s->Loader);
        delete s;
        return nullptr;
    }
    s->Private = name == nullptr;
    *existed = !s->Private && error == ERROR_ALREADY_EXISTS;
    if (!s->Private) {
        // A creator that found the mutex left over from the name's last
        // holders takes it now; an opener never keeps it.
        if (!*existed && !owned) owned = TakeLoaderMutexNow(s->Loader);
        if (*existed && owned) {
            ::ReleaseMutex(s->Loader);
            owned = false;
        }
        s->Loading = owned;
    }
    return s;
}

void EndSectionLoad(Section* section) {
    if (section == nullptr || !section->Loading) return;
    ::ReleaseMutex(section->Loader);
    section->Loading = false;
}

bool SectionLoaderAlive(Section* section) {
    if (section == nullptr || section->Private) return false;
    if (section->Loading) return true;
    if (!TakeLoaderMutexNow(section->Loader)) return true;
    ::ReleaseMutex(section->Loader);
    return false;
}

// A named mapping cannot be swapped for a new one while any process holds
// it: the caller then loads a region of its own.
bool ReplaceAbandonedSection(Section*, std::uint32_t, bool*, int) { return false; }

void* MapSection(Section* section, SectionAccess access, std::size_t* viewSize) {
    if (section == nullptr || viewSize == nullptr || section->View != nullptr) return nullptr;
    // Its owner fills a private section, so it is always writable.
    const bool writable = section->Private || access == SectionAccess::ReadWrite;
    // Length 0: the whole section, at the size its creator gave it.
    void* view =
        ::MapViewOfFile(section->Mapping, writable ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) return nullptr;
    // Whole pages: the descriptor at the region's end is found from here.
    MEMORY_BASIC_INFORMATION info;
    if (::VirtualQuery(view, &info, sizeof info) != sizeof info || info.RegionSize == 0) {
        ::UnmapViewOfFile(view);
        return nullptr;
    }
    section->View = view;
    *viewSize = info.RegionSize;
    return view;
}

void UnmapSection(Section* section, void* view) {
    if (section == nullptr || view == nullptr || view != section->View) return;
    ::UnmapViewOfFile(section->View);
    section->View = nullptr;
}

void CloseSection(Section* section, int) {
    if (section == nullptr) return;
    EndSectionLoad(section);
    if (section->Loader != nullptr) ::CloseHandle(section->Loader);
    ::CloseHandle(section->Mapping);
    delete section;
}

ProcessWaits* SharedProcessWaits() {
    // A section named after the process, made by the first of our DLLs
    // that asks and opened by the others; it goes with the process. Each
    // binary keeps its view for as long as it is loaded.
    static ProcessWaits own;
    static ProcessWaits* shared = nullptr;
    if (shared != nullptr) return shared;
    wchar_t name[64] = L"Local\\WhereaboutsProcessWaits.";
    std::size_t at = 0;
    while (name[at] != 0) ++at;
    wchar_t digits[16];
    int n = 0;
    for (DWORD pid = ::GetCurrentProcessId(); n == 0 || pid != 0; pid /= 10) digits[n++] = static_cast<wchar_t>(L'0' + pid % 10);
    while (n > 0) name[at++] = digits[--n];
    name[at] = 0;
    HANDLE section = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ProcessWaits), name);
    if (section == nullptr) return &own;
    void* view = ::MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ProcessWaits));
    if (view == nullptr) {
        ::CloseHandle(section);
        return &own;
    }
    shared = static_cast<ProcessWaits*>(view);
    return shared;
}

int WaitLeft(std::uint64_t* used, int total) {
    const std::uint64_t gone = std::atomic_ref<std::uint64_t>(*used).load(std::memory_order_relaxed);
    return gone >= static_cast<std::uint64_t>(total) ? 0 : static_cast<int>(static_cast<std::uint64_t>(total) - gone);
}

void ChargeWait(std::uint64_t* used, std::uint64_t milliseconds) {
    std::atomic_ref<std::uint64_t>(*used).fetch_add(milliseconds, std::memory_order_relaxed);
}

}  // namespace whereabouts::platform
