/*
 * Works out the data folder installed with the library and makes it the base folder when the
 * current one does not exist. The library's folder is joined with a relative path fixed at build
 * time, then with the data folder's name; each step passes on failure when the text does not fit.
 */
#include "dataset/installed_data_dir.h"

#include <cstddef>

#include "dataset/data_files.h"
#include "platform/platform.h"

#ifndef WHEREABOUTS_LIBRARY_TO_DATA_DIR
#error "WHEREABOUTS_LIBRARY_TO_DATA_DIR must lead from the library folder to the data folder"
#endif

namespace whereabouts {

// Joining with the empty u literal makes the macro's plain string a char16_t one.
const char16_t* const LibraryToDataDir = u"" WHEREABOUTS_LIBRARY_TO_DATA_DIR;

bool InstalledDataDir(const void* libraryCode, char16_t* folder) {
    folder[0] = 0;
    char16_t library[platform::MaxPathUnits];
    return platform::LibraryFolder(libraryCode, library, platform::MaxPathUnits) &&
           InstalledDataDirOf(library, folder);
}

bool FolderByRelativePath(const char16_t* from, const char16_t* relative, char16_t* folder) {
    folder[0] = 0;
    char16_t start[platform::MaxPathUnits];
    if (!ComposePath(start, from, u"")) return false;
    // Each leading "../" takes one folder off, so the result reads as a
    // plain path.
    const char16_t* rest = relative;
    // From "/usr/lib", "../share/whereabouts/" cuts start to "/usr" and leaves
    // "share/whereabouts/", which gives "/usr/share/whereabouts/".
    while (rest[0] == u'.' && rest[1] == u'.' && rest[2] == platform::PathSeparator) {
        std::size_t end = 0, cut = 0;
        for (; start[end] != 0; ++end)
            if (start[end] == platform::PathSeparator) cut = end;
        // For "/usr" the only separator is at 0, so the "../" stays in the result.
        if (cut == 0) break;  // the root, or nearly: keep the text as it is
        start[cut] = 0;
        rest += 3;
    }
    if (rest[0] == 0) return ComposePath(folder, start, u"");
    const char16_t Separator[] = {platform::PathSeparator, 0};
    return ComposePath(folder, start, Separator, rest);
}

bool InstalledDataDirOf(const char16_t* libraryFolder, char16_t* folder) {
    const char16_t Separator[] = {platform::PathSeparator, 0};
    char16_t start[platform::MaxPathUnits];
    // The name is appended directly, so LibraryToDataDir must end with a separator.
    return FolderByRelativePath(libraryFolder, LibraryToDataDir, start) &&
           ComposePath(folder, start, u"TelCodeData", Separator);
}

bool UseInstalledDataDirWhenMissing(const char16_t* libraryFolder) {
    // A folder that the data tool is exchanging is there, but for a moment.
    if (BaseDataDir[0] != 0 && (platform::FolderExists(BaseDataDir) || FolderInExchange(BaseDataDir)))
        return false;
    // Composed in a local array first, so that a failure leaves BaseDataDir unchanged.
    char16_t installed[platform::MaxPathUnits];
    if (!InstalledDataDirOf(libraryFolder, installed)) return false;
    for (int i = 0; i < platform::MaxPathUnits; ++i) {
        BaseDataDir[i] = installed[i];
        if (installed[i] == 0) break;
    }
    return true;
}

}  // namespace whereabouts
