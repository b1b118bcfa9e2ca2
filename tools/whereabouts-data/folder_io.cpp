/*
 * Sorts file names into those of a data set and those of the sources, and joins and splits paths,
 * by text alone without touching the disk.
 */
#include "folder_io.h"

#include "dataset/data_set_info.h"

namespace whereabouts::datatool {

bool IsDataSetName(const std::string& name) {
    if (name == DataSetInfoFileNameUtf8) return true;
    for (const char* fixed : FixedTableFiles)
        if (name == fixed) return true;
    // The 16 is 12 for the prefix plus 4 for the ending, so the two cannot overlap; whatever
    // stands between them is accepted.
    return name.size() >= 16 && name.compare(0, 12, "HandSetCode_") == 0 &&
           name.compare(name.size() - 4, 4, ".dat") == 0;
}

bool IsSourceName(const std::string& name) {
    return name == "mobile.tsv" || name == "areacodes.tsv" || name == "callingcodes.tsv" || name == "names.tsv" ||
           name == DataSetInfoFileNameUtf8;
}

std::string InFolder(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    // An empty folder yields the bare name, not a path from the root.
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + separator + name;
}

std::string LastPart(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace whereabouts::datatool
