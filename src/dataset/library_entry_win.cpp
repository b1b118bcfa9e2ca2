// What the library does when Windows attaches it to a process: the entry
// point itself is the platform layer's (platform/library_entry_win.cpp).
#include "dataset/open_data_set.h"
#include "platform/library_entry.h"

namespace whereabouts::platform {

void LibraryAttached() { OpenDataSet(); }

}  // namespace whereabouts::platform
