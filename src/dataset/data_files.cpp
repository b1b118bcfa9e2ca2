/*
 * Fixes which two folders the tables are read from and turns table numbers and handset prefixes
 * into full paths, then sizes or reads the files there. The folders live in two process-wide
 * buffers that the path functions consult on each call, so a fill or UseDataDirs has to run first.
 * Failure travels as an empty text: a folder that could not be set stays empty, ComposePath then
 * refuses to build on it, and the callers return 0 before a file is opened.
 */
#include "dataset/data_files.h"

#include "platform/folder_exchange.h"

#ifndef _WIN32
#include "dataset/environment_data_dirs.h"
#include "dataset/installed_data_dir.h"
#endif

namespace whereabouts {

// Static storage starts these zeroed, so before the first fill both folders read as empty. Nothing
// here locks them: set them before other threads ask for paths.
char16_t BaseDataDir[platform::MaxPathUnits];
char16_t UpdateDataDir[platform::MaxPathUnits];
DataDirOrigin BaseDataDirOrigin = DataDirOrigin::None;
DataDirOrigin UpdateDataDirOrigin = DataDirOrigin::None;

// The order must match DataFileIndex, because DataFilePath uses the index directly as the position
// here.
const char16_t* const DataFileNames[DataFileNameCount] = {
    u"AllFileInfo", u"HandSetCode_%s", u"CityCode",       u"CountryCode",
    u"ProvinceAndCity", u"CountryName",  u"CompanyAndCard",
    u"ProvinceAndCityEn", u"CarrierNameEn", u"CountryNameEn", u"TimeZoneCode", u"TimeZoneName", u"NumberKind",
};
const char16_t DataFileExtension[] = u".dat";
const char16_t HandSetNameStart[] = u"HandSetCode_";

namespace {

// Counts UTF-16 units without the NUL, so limits checked with it are in units, not characters. The
// text must not be null.
std::size_t Length(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

}  // namespace

// The function's own address serves as the address inside this binary.
void FillDataDirs() { FillDataDirsFor(reinterpret_cast<const void*>(&FillDataDirs)); }

void FillDataDirsFor([[maybe_unused]] const void* libraryCode, const char16_t* hostFolder) {
#ifndef _WIN32
    char16_t library[platform::MaxPathUnits];
    // When the library's folder cannot be found, the fill goes on with a null one, which only
    // rules out the installed folder.
    if (platform::LibraryFolder(libraryCode, library, platform::MaxPathUnits)) {
        FillDataDirsIn(library, hostFolder);
        return;
    }
#endif
    FillDataDirsIn(nullptr, hostFolder);
}

// Sets the defaults first and then lets the Linux choices replace them, updating an origin only
// when its folder was really replaced.
void FillDataDirsIn([[maybe_unused]] const char16_t* libraryFolder, const char16_t* hostFolder) {
    if (hostFolder != nullptr)
        FillBaseDataDirFromFolder(hostFolder);
    else
        FillBaseDataDirFromExecutable();
    BaseDataDirOrigin = DataDirOrigin::BesideHost;
    SetDataDir(UpdateDataDir, DefaultUpdateDataDir);
    UpdateDataDirOrigin = DataDirOrigin::BuiltIn;
#ifndef _WIN32
    // The environment wins over the installed folder, which is tried only when the variable gave
    // no folder.
    if (UseEnvironmentDataDir(BaseDataDirVariable, BaseDataDir)) {
        BaseDataDirOrigin = DataDirOrigin::Environment;
    } else if (libraryFolder != nullptr && UseInstalledDataDirWhenMissing(libraryFolder)) {
        BaseDataDirOrigin = DataDirOrigin::Installed;
    }
    if (UseEnvironmentDataDir(UpdateDataDirVariable, UpdateDataDir))
        UpdateDataDirOrigin = DataDirOrigin::Environment;
#endif
}

const char* DataDirOriginText(DataDirOrigin origin, [[maybe_unused]] bool update) {
    switch (origin) {
        case DataDirOrigin::BesideHost: return "beside the host";
        case DataDirOrigin::Installed: return "installed with the library";
#ifndef _WIN32
        case DataDirOrigin::Environment:
            return update ? "from " WHEREABOUTS_UPDATE_DATA_DIR_VARIABLE : "from " WHEREABOUTS_BASE_DATA_DIR_VARIABLE;
#endif
        case DataDirOrigin::HostSetting: return "set by the host program";
        case DataDirOrigin::BuiltIn: return "default";
        // Takes None, and on Windows also Environment, which has no case there.
        default: return "not chosen";
    }
}

// The origins change whether or not SetDataDir accepted the folder, so a folder left empty is
// still reported as set by the host program.
void UseDataDirs(const char16_t* base, const char16_t* update) {
    SetDataDir(BaseDataDir, base);
    SetDataDir(UpdateDataDir, update);
    BaseDataDirOrigin = UpdateDataDirOrigin = DataDirOrigin::HostSetting;
}

// dir is cleared before folder is measured, so folder must not point into dir.
bool SetDataDir(char16_t* dir, const char16_t* folder) {
    dir[0] = 0;
    const std::size_t n = Length(folder);
    if (n == 0) return false;
    const bool ended = folder[n - 1] == platform::PathSeparator || folder[n - 1] == u'/';
    // Counts the separator, if one must be added, and the NUL. "/srv/tel" has 8 units and needs
    // 10; "/srv/tel/" has 9 and needs 10 too.
    if (n + (ended ? 0 : 1) + 1 > static_cast<std::size_t>(platform::MaxPathUnits)) return false;
    for (std::size_t i = 0; i < n; ++i) dir[i] = folder[i];
    std::size_t at = n;
    if (!ended) dir[at++] = platform::PathSeparator;
    dir[at] = 0;
    return true;
}

void FillBaseDataDirFromExecutable() {
    char16_t folder[platform::MaxPathUnits];
    BaseDataDir[0] = 0;
    if (!platform::ExecutableFolder(folder, platform::MaxPathUnits)) return;
    FillBaseDataDirFromFolder(folder);
}

void FillBaseDataDirFromFolder(const char16_t* folder) {
    static const char16_t Folder[] = u"TelCodeData";
    BaseDataDir[0] = 0;
    // folder, separator, "TelCodeData", separator, NUL. A root folder keeps
    // its own separator, so it is followed by a second one, as composed.
    const std::size_t n = Length(folder);
    constexpr std::size_t folderUnits = sizeof(Folder) / sizeof(Folder[0]) - 1;
    // The fixed parts take 14 units: two separators, 11 for the name and the NUL. "/usr/bin" (8)
    // thus needs 22.
    if (n + 1 + folderUnits + 1 + 1 > platform::MaxPathUnits) return;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) BaseDataDir[at++] = folder[i];
    BaseDataDir[at++] = platform::PathSeparator;
    for (std::size_t i = 0; i < folderUnits; ++i) BaseDataDir[at++] = Folder[i];
    BaseDataDir[at++] = platform::PathSeparator;
    BaseDataDir[at] = 0;
}

// path is emptied before the parts are measured, so none of them may lie in path.
int ComposePath(char16_t* path, const char16_t* first, const char16_t* second,
                const char16_t* third) {
    path[0] = 0;
    // An empty folder would make the path relative to the current folder.
    if (first[0] == 0) return 0;
    const std::size_t a = Length(first), b = Length(second), c = Length(third);
    if (a + b + c + 1 > static_cast<std::size_t>(platform::MaxPathUnits)) return 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < a; ++i) path[at++] = first[i];
    for (std::size_t i = 0; i < b; ++i) path[at++] = second[i];
    for (std::size_t i = 0; i < c; ++i) path[at++] = third[i];
    path[at] = 0;
    return 1;
}

// 104 gives entry 4 in the update folder, ProvinceAndCity.dat; 99 stays a base index and is
// refused as out of range.
int DataFilePath(int index, char16_t* path) {
    const char16_t* folder = BaseDataDir;
    int entry = index;
    if (index >= UpdateIndexOffset) {
        folder = UpdateDataDir;
        entry = index - UpdateIndexOffset;
    }
    // The handset entry is refused because its name is a pattern still lacking a prefix;
    // HandSetFilePath builds those paths.
    if (entry < 0 || entry >= DataFileNameCount || entry == HandSetCodeFile) {
        path[0] = 0;
        return 0;
    }
    return ComposePath(path, folder, DataFileNames[entry], DataFileExtension);
}

void HandSetFileName(std::int32_t prefix, char16_t* name) {
    std::size_t at = 0;
    for (const char16_t* c = HandSetNameStart; *c != 0; ++c) name[at++] = *c;
    // The prefix as a signed decimal number, no leading zeros.
    std::int64_t value = prefix;
    // value is 64 bits wide, so negating the lowest 32-bit prefix cannot overflow.
    if (value < 0) {
        name[at++] = u'-';
        value = -value;
    }
    char16_t digits[12];
    int n = 0;
    // Digits come out last first, 13 as 3 then 1, and are written back in reverse. The loop runs
    // at least once so that 0 gives "0".
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) name[at++] = digits[--n];
    name[at] = 0;
}

int HandSetFilePath(const char16_t* folder, std::int32_t prefix, char16_t* path) {
    char16_t name[platform::MaxPathUnits];
    HandSetFileName(prefix, name);
    return ComposePath(path, folder, name, DataFileExtension);
}

int FileSizeByPath(const char16_t* path, std::uint32_t* size) {
    *size = 0;
    const platform::FileHandle file = platform::OpenFileForReading(path);
    if (file == platform::InvalidFile) return 0;
    std::uint32_t bytes = 0;
    const bool sized = platform::SizeOfFile(file, &bytes);
    platform::CloseFile(file);
    if (!sized) return 0;
    *size = bytes;
    return 1;
}

// size is zeroed before the path is made, so a refused index also leaves 0.
int DataFileSize(int index, std::uint32_t* size) {
    *size = 0;
    char16_t path[platform::MaxPathUnits];
    if (!DataFilePath(index, path)) return 0;
    return FileSizeByPath(path, size);
}

int ReadWholeFile(const char16_t* path, std::uint32_t* size, void* buffer, std::uint32_t room) {
    const platform::FileHandle file = platform::OpenFileForReading(path);
    if (file == platform::InvalidFile) return 0;
    std::uint32_t bytes = 0;
    // The size is checked before any byte is read, so a file too large leaves buffer untouched.
    if (!platform::SizeOfFile(file, &bytes) || bytes > room) {
        platform::CloseFile(file);
        return 0;
    }
    std::uint32_t done = 0;
    // An empty file succeeds without a read, so buffer may then be null.
    const bool read = bytes == 0 || platform::ReadFromFile(file, buffer, bytes, &done);
    platform::CloseFile(file);
    if (!read) return 0;
    *size = bytes;
    return 1;
}

int ReadDataFile(int index, std::uint32_t* size, void* buffer, std::uint32_t room) {
    char16_t path[platform::MaxPathUnits];
    if (!DataFilePath(index, path)) return 0;
    return ReadWholeFile(path, size, buffer, room);
}

// Splits path into parent and last name, then looks in the parent for a dot, that name and
// MovedAsideMark. "/srv/TelCodeData/" loses its last separator and gives "/srv" and "TelCodeData".
bool FolderInExchange(const char16_t* path) {
    auto separator = [](char16_t c) { return c == u'/' || c == platform::PathSeparator; };
    std::size_t end = 0;
    while (path[end] != 0) ++end;
    while (end > 1 && separator(path[end - 1])) --end;
    std::size_t cut = end;
    while (cut > 0 && !separator(path[cut - 1])) --cut;
    // Without a separator there is no parent to list, and a bare root or an empty path has no last
    // name; each gives false.
    if (cut == 0 || cut == end) return false;
    // The parent keeps its separator where it is the root.
    char16_t parent[platform::MaxPathUnits], head[platform::MaxPathUnits];
    // cut is 1 when the parent is the root, whose separator must stay or the parent would be
    // empty.
    const std::size_t parentUnits = cut == 1 ? 1 : cut - 1;
    constexpr std::size_t markUnits = sizeof MovedAsideMark / sizeof MovedAsideMark[0] - 1;
    if (parentUnits + 1 > static_cast<std::size_t>(platform::MaxPathUnits) ||
        1 + (end - cut) + markUnits + 1 > static_cast<std::size_t>(platform::MaxPathUnits))
        return false;
    for (std::size_t i = 0; i < parentUnits; ++i) parent[i] = path[i];
    parent[parentUnits] = 0;
    std::size_t at = 0;
    head[at++] = u'.';
    for (std::size_t i = cut; i < end; ++i) head[at++] = path[i];
    for (std::size_t i = 0; i < markUnits; ++i) head[at++] = MovedAsideMark[i];
    head[at] = 0;
    bool found = false;
    // The callback ignores the name it gets: one match is enough to set found.
    platform::ListFolder(
        parent, head, u"",
        [](const char16_t*, void* context) { *static_cast<bool*>(context) = true; }, &found);
    return found;
}

}  // namespace whereabouts
