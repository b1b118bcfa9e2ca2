// The data folders that the library takes for a host in this program's
// place, by the library's own rules: the base folder beside the program,
// else the one installed with the library (Linux), each overridden by
// WHEREABOUTS_DATA_DIR and WHEREABOUTS_UPDATE_DIR (Linux), and where each
// came from. `whereabouts-data check` without a folder checks them.
#pragma once

#include <string>

namespace whereabouts::datakit {

struct LibraryFolders {
    std::string Base, Update;              // UTF-8, without a separator at the end; empty when none
    std::string BaseOrigin, UpdateOrigin;  // "beside the host", "from WHEREABOUTS_DATA_DIR", ...
};

LibraryFolders FindLibraryFolders();

}  // namespace whereabouts::datakit
