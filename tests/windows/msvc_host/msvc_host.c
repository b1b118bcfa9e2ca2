/* A host as the MSVC toolchain links it: it calls GetWhereabouts through
 * whereabouts.h and the import library Whereabouts.lib, and prints each
 * number of its command line with its answer, as UTF-8 lines. It uses no C
 * runtime, only the few KERNEL32 functions declared here, so that it builds
 * with clang and lld-link alone. Exit status: 0 every number answered, 1
 * some not. */
#include <whereabouts.h>

typedef void* Handle;
#define StandardOutput ((unsigned long)-11)
#define Utf8CodePage 65001u

__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int status);
__declspec(dllimport) wchar_t* __stdcall GetCommandLineW(void);
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WideCharToMultiByte(unsigned int codePage, unsigned long flags,
                                                        const wchar_t* text, int units, char* bytes,
                                                        int room, const char* fallback,
                                                        int* usedFallback);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void* bytes, unsigned long count,
                                              unsigned long* written, void* overlapped);

static void Write(Handle out, const char* bytes, int count) {
    unsigned long written = 0;
    if (count > 0) WriteFile(out, bytes, (unsigned long)count, &written, 0);
}

/* Buffers of static storage: the host has one thread, and without a C
 * runtime a large stack frame would need its stack probe. */
static wchar_t Number[WHEREABOUTS_ANSWER_UNITS];
static wchar_t Answer[WHEREABOUTS_ANSWER_UNITS];
static char Bytes[4 * WHEREABOUTS_ANSWER_UNITS];

static void WriteUtf8(Handle out, const wchar_t* text, int units) {
    Write(out, Bytes, WideCharToMultiByte(Utf8CodePage, 0, text, units, Bytes, sizeof Bytes, 0, 0));
}

/* Numbers hold no spaces or quotes: the command line splits at spaces,
 * after the program's own name, which may be quoted. */
static const wchar_t* SkipProgramName(const wchar_t* at) {
    if (*at == L'"') {
        for (++at; *at != 0 && *at != L'"'; ++at) {
        }
        if (*at == L'"') ++at;
    } else {
        while (*at != 0 && *at != L' ' && *at != L'\t') ++at;
    }
    return at;
}

void HostMain(void) {
    Handle out = GetStdHandle(StandardOutput);
    unsigned int status = 0;
    const wchar_t* at = SkipProgramName(GetCommandLineW());
    for (;;) {
        while (*at == L' ' || *at == L'\t') ++at;
        if (*at == 0) break;
        int n = 0;
        while (*at != 0 && *at != L' ' && *at != L'\t') {
            if (n < WHEREABOUTS_ANSWER_UNITS - 1) Number[n++] = *at;
            ++at;
        }
        Number[n] = 0;
        if (GetWhereabouts(Number, Answer) != WHEREABOUTS_ANSWERED) {
            Answer[0] = 0;
            status = 1;
        }
        int units = 0;
        while (Answer[units] != 0) ++units;
        WriteUtf8(out, Number, n);
        Write(out, "\t", 1);
        WriteUtf8(out, Answer, units);
        Write(out, "\n", 1);
    }
    ExitProcess(status);
}
