/* A plug-in host that loads and frees Whereabouts.dll over and over:
 *
 *   load_cycles_host CYCLES NUMBER
 *
 * Each cycle loads the DLL from beside this .exe, asks it NUMBER, checks the
 * answer is the one of the first cycle, and frees it. After a few cycles of
 * warm-up (the first load of a process grows its heap once) and after the
 * last it takes the first free thread-local-storage index and the committed
 * private bytes of the process; it prints both pairs and the answer, and
 * fails when a cycle did not answer or a resource grew: a runtime that
 * allocates per load and never frees ends such a host. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

typedef int(__stdcall* GetWhereaboutsFunction)(const wchar_t* number, wchar_t* answer);

/* Growth allowed over all cycles after the warm-up: a heap that grows by a
 * few pages, not by anything per cycle. */
enum { WarmUpCycles = 10, AllowedTlsGrowth = 2, AllowedPrivateGrowthBytes = 16 * 1024 };

static DWORD FirstFreeTlsIndex(void) {
    DWORD index = TlsAlloc();
    if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
    return index;
}

/* Committed memory of the process that no file backs: heaps, stacks and
 * other private allocations. */
static SIZE_T PrivateBytes(void) {
    SIZE_T total = 0;
    const char* at = NULL;
    MEMORY_BASIC_INFORMATION info;
    while (VirtualQuery(at, &info, sizeof info) == sizeof info) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        const char* next = (const char*)info.BaseAddress + info.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

static void PrintUtf8(const wchar_t* text) {
    char bytes[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, NULL, NULL);
    if (n > 1) fwrite(bytes, 1, (size_t)(n - 1), stdout);
}

/* One load, query and free; 0 when the DLL answered NUMBER. */
static int Cycle(const wchar_t* number, wchar_t* answer) {
    HMODULE library = LoadLibraryW(L"Whereabouts.dll");
    if (library == NULL) return 10;
    GetWhereaboutsFunction getWhereabouts =
        (GetWhereaboutsFunction)(void (*)(void))GetProcAddress(library, "GetWhereabouts");
    int result = getWhereabouts != NULL ? getWhereabouts(number, answer) : 11;
    if (!FreeLibrary(library)) result = 12;
    return result;
}

int main(void) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc != 3 || wcstol(argv[1], NULL, 10) <= WarmUpCycles) {
        fprintf(stderr, "usage: load_cycles_host CYCLES NUMBER (CYCLES above %d)\n", WarmUpCycles);
        return 2;
    }
    const long cycles = wcstol(argv[1], NULL, 10);
    const wchar_t* number = argv[2];

    wchar_t first[1024], answer[1024];
    DWORD tlsBefore = 0;
    SIZE_T privateBefore = 0;
    int result = Cycle(number, first);
    long done = 1;
    for (; result == 0 && done < cycles; ++done) {
        if (done == WarmUpCycles) {
            tlsBefore = FirstFreeTlsIndex();
            privateBefore = PrivateBytes();
        }
        result = Cycle(number, answer);
        if (result == 0 && wcscmp(answer, first) != 0) result = 13;
    }
    const DWORD tlsAfter = FirstFreeTlsIndex();
    const SIZE_T privateAfter = PrivateBytes();

    printf("cycles %ld result %d answer ", done, result);
    PrintUtf8(result == 0 ? first : L"");
    printf("\nfirst free TLS index %lu -> %lu\nprivate bytes %lu -> %lu\n",
           (unsigned long)tlsBefore, (unsigned long)tlsAfter, (unsigned long)privateBefore,
           (unsigned long)privateAfter);
    if (result != 0) return 1;
    if (tlsAfter > tlsBefore + AllowedTlsGrowth ||
        privateAfter > privateBefore + AllowedPrivateGrowthBytes)
        return 3;
    return 0;
}
