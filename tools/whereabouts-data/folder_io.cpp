#include "folder_io.h"

namespace whereabouts::datatool {

bool IsDataSetName(const std::string& name) {
    for (const char* fixed : FixedTableFiles)
        if (name == fixed) return true;
    return name.size() >= 16 && name.compare(0, 12, "HandSetCode_") == 0 &&
           name.compare(name.size() - 4, 4, ".dat") == 0;
}

bool IsSourceName(const std::string& name) {
    return name == "mobile.tsv" || name == "areacodes.tsv" || name == "callingcodes.tsv" || name == "names.tsv";
}

}  // namespace whereabouts::datatool
