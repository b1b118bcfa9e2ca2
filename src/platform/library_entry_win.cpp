// The library's load and unload in a Windows process (library_entry.h). The
// C runtime constructs the static objects before it calls DllMain for the
// attach (the query object first, by its initialisation priority), and runs
// their registered destruction after DllMain returns from the detach: the
// query object's destructor then unmaps the view and closes the section.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <new>  // the C++ runtime in use (__GLIBCXX__)

#include "platform/library_entry.h"

#if defined(__GLIBCXX__)
// The static C++ runtime's emergency exception pool, which it allocates from
// the process heap when the DLL is loaded, is given back only through this
// call. Without it every load and free of the DLL leaves the pool behind.
namespace __gnu_cxx {
void __freeres() noexcept;
}
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // A failed opening leaves the process without a region; the load
    // succeeds all the same and every query then has no answer.
    if (reason == DLL_PROCESS_ATTACH) whereabouts::platform::LibraryAttached();
#if defined(__GLIBCXX__)
    // FreeLibrary (reserved null), not the end of the process. Nothing of
    // the DLL throws once it is being detached.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) __gnu_cxx::__freeres();
#else
    (void)reserved;
#endif
    return TRUE;
}
