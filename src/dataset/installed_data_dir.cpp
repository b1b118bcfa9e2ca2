#include "dataset/installed_data_dir.h"

#include <cstddef>

#include "dataset/data_files.h"
#include "platform/platform.h"

#ifndef WHEREABOUTS_LIBRARY_TO_DATA_DIR
#error "WHEREABOUTS_LIBRARY_TO_DATA_DIR must lead from the library folder to the data folder"
#endif

namespace whereabouts {

const char16_t* const LibraryToDataDir = u"" WHEREABOUTS_LIBRARY_TO_DATA_DIR;

bool InstalledDataDir(const void* libraryCode, char16_t* folder) {
    folder[0] = 0;
    char16_t library[platform::MaxPathUnits];
    if (!platform::LibraryFolder(libraryCode, library, platform::MaxPathUnits)) return false;
    // Each leading "../" of the way to the data takes one folder off the
    // library's, so the base folder reads as a plain path.
    const char16_t* rest = LibraryToDataDir;
    while (rest[0] == u'.' && rest[1] == u'.' && rest[2] == platform::PathSeparator) {
        std::size_t end = 0, cut = 0;
        for (; library[end] != 0; ++end)
            if (library[end] == platform::PathSeparator) cut = end;
        if (cut == 0) break;  // the root, or nearly: keep the text as it is
        library[cut] = 0;
        rest += 3;
    }
    const char16_t Separator[] = {platform::PathSeparator, 0};
    char16_t start[platform::MaxPathUnits];
    return ComposePath(start, library, Separator, rest) &&
           ComposePath(folder, start, u"TelCodeData", Separator);
}

void UseInstalledDataDirWhenMissing(const void* libraryCode) {
    // A folder that the data tool is exchanging is there, but for a moment.
    if (BaseDataDir[0] != 0 &&
        (platform::FolderExists(BaseDataDir) || FolderInExchange(BaseDataDir)))
        return;
    char16_t installed[platform::MaxPathUnits];
    if (!InstalledDataDir(libraryCode, installed)) return;
    for (int i = 0; i < platform::MaxPathUnits; ++i) {
        BaseDataDir[i] = installed[i];
        if (installed[i] == 0) break;
    }
}

}  // namespace whereabouts
