#include "folder_io.h"

#include "dataset/data_set_info.h"

namespace whereabouts::datatool {

bool IsDataSetName(const std::string& name) {
    if (name == DataSetInfoFileNameUtf8) return true;
    for (const char* fixed : FixedTableFiles)
        if (name == fixed) return true;
    for (const char* optional : OptionalTableFiles)
        if (name == optional) return true;
    return name.size() >= 16 && name.compare(0, 12, "HandSetCode_") == 0 &&
           name.compare(name.size() - 4, 4, ".dat") == 0;
}

bool IsSourceName(const std::string& name) {
    return name == "mobile.tsv" || name == "areacodes.tsv" || name == "callingcodes.tsv" || name == "names.tsv" ||
           name == "english.tsv" || name == "timezones.tsv" || name == "numberkinds.tsv" ||
           name == DataSetInfoFileNameUtf8;
}

}  // namespace whereabouts::datatool
