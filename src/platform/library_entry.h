// The library's load in a process as the system reports it: on Windows the
// entry point of the DLL (library_entry_win.cpp) lies in the platform
// layer, with every other Win32 call, and calls up into the library only
// through this declaration, which the library's own entry defines
// (dataset/library_entry_win.cpp). Elsewhere a static object does the same
// (dataset/library_entry.cpp), and nothing here is used.
#pragma once

namespace whereabouts::platform {

// Called once when the library is attached to a process, before any host
// call; opens the data set. Nothing it does may throw.
void LibraryAttached();

}  // namespace whereabouts::platform
