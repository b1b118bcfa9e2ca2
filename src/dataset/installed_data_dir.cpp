#include "dataset/installed_data_dir.h"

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
    if (!platform::LibraryFolder(libraryCode, library, platform::MaxPathUnits)) return 0;
    const char16_t Separator[] = {platform::PathSeparator, 0};
    char16_t start[platform::MaxPathUnits];
    return ComposePath(start, library, Separator, LibraryToDataDir) &&
           ComposePath(folder, start, u"TelCodeData", Separator);
}

void UseInstalledDataDirWhenMissing(const void* libraryCode) {
    if (BaseDataDir[0] != 0 && platform::FolderExists(BaseDataDir)) return;
    char16_t installed[platform::MaxPathUnits];
    if (!InstalledDataDir(libraryCode, installed)) return;
    for (int i = 0; i < platform::MaxPathUnits; ++i) {
        BaseDataDir[i] = installed[i];
        if (installed[i] == 0) break;
    }
}

}  // namespace whereabouts
