// The library's load and unload in a Windows process. The C runtime
// constructs the static objects before it calls DllMain for the attach (the
// query object first, by its initialisation priority), and runs their
// registered destruction after DllMain returns from the detach: the query
// object's destructor then unmaps the view and closes the section.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "dataset/open_data_set.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // A failed opening leaves the process without a region; the load
    // succeeds all the same and every query then has no answer.
    if (reason == DLL_PROCESS_ATTACH) whereabouts::OpenDataSet();
    return TRUE;
}
