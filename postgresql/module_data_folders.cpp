/*
 * Converts both folder names from bytes to UTF-16, hands them to UseDataDirs, and judges success
 * by what BaseDataDir and UpdateDataDir hold afterwards.
 */
#include "module_data_folders.h"

#include "dataset/data_files.h"
#include "platform/platform.h"
#include "platform/utf8_text.h"

int WhereaboutsModuleUseDataFolders(const char* base, const char* update) {
    using namespace whereabouts;
    char16_t baseUnits[platform::MaxPathUnits], updateUnits[platform::MaxPathUnits];
    // Escape keeps bytes that are no UTF-8, as the platform layer names files.
    const bool converted =
        text::Utf8ToUtf16(base, baseUnits, platform::MaxPathUnits, text::IllFormed::Escape) &&
        text::Utf8ToUtf16(update, updateUnits, platform::MaxPathUnits, text::IllFormed::Escape);
    // One failed conversion empties both names: UseDataDirs still runs, but cannot get a valid
    // folder paired with a partly converted one.
    if (!converted) baseUnits[0] = updateUnits[0] = 0;
    UseDataDirs(baseUnits, updateUnits);
    return converted && BaseDataDir[0] != 0 && UpdateDataDir[0] != 0 ? 1 : 0;
}
