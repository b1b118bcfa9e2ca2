/*
 * Has the library fill its own folder globals and copies them out as UTF-8, so the result follows
 * the library's search, not a second copy of it.
 */
#include "library_folders.h"

#include "dataset/data_files.h"
#include "platform/platform.h"
#include "platform/utf8_text.h"

#ifndef _WIN32
#include "dataset/installed_data_dir.h"
#ifndef WHEREABOUTS_BIN_TO_LIB_DIR
#error "WHEREABOUTS_BIN_TO_LIB_DIR must lead from the program folder to the library folder"
#endif
#endif

namespace whereabouts::datakit {
namespace {

std::string FolderName(const char16_t* folder) {
    std::string name;
    if (!text::Utf16ToUtf8(folder, name, text::IllFormed::Escape)) return "";
    // A name of one character keeps its separator, so "/" does not turn into the empty string that
    // means no folder.
    if (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    return name;
}

}  // namespace

LibraryFolders FindLibraryFolders() {
#ifdef _WIN32
    FillDataDirsIn(nullptr);
#else
    // The library lies in the library folder of this program's prefix.
    char16_t program[platform::MaxPathUnits], library[platform::MaxPathUnits];
    // The second call needs the folder the first one fills in, and library is passed on only when
    // both succeed; otherwise null is.
    const bool found = platform::ExecutableFolder(program, platform::MaxPathUnits) &&
                       FolderByRelativePath(program, u"" WHEREABOUTS_BIN_TO_LIB_DIR, library);
    FillDataDirsIn(found ? library : nullptr);
#endif
    LibraryFolders folders;
    folders.Base = FolderName(BaseDataDir);
    folders.Update = FolderName(UpdateDataDir);
    folders.BaseOrigin = DataDirOriginText(BaseDataDirOrigin, false);
    folders.UpdateOrigin = DataDirOriginText(UpdateDataDirOrigin, true);
    return folders;
}

}  // namespace whereabouts::datakit
