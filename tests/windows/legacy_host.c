/* A host as older Windows programs are written: it loads Whereabouts.dll
 * from beside its own .exe, takes GetWhereabouts by name, and prints each
 * number of its command line with its answer, as UTF-8. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

typedef int(__stdcall* GetWhereaboutsFunction)(const wchar_t* number, wchar_t* answer);

static void PrintUtf8(const wchar_t* text) {
    char bytes[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, NULL, NULL);
    if (n > 1) fwrite(bytes, 1, (size_t)(n - 1), stdout);
}

int main(void) {
    HMODULE library = LoadLibraryW(L"Whereabouts.dll");
    if (library == NULL) return 10;
    GetWhereaboutsFunction getWhereabouts =
        (GetWhereaboutsFunction)(void (*)(void))GetProcAddress(library, "GetWhereabouts");
    if (getWhereabouts == NULL) return 11;

    _setmode(_fileno(stdout), _O_BINARY); /* "\n", not "\r\n" */
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL) return 12;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        wchar_t answer[1024];
        if (getWhereabouts(argv[i], answer) != 0) {
            answer[0] = 0;
            status = 1;
        }
        PrintUtf8(argv[i]);
        fputc('\t', stdout);
        PrintUtf8(answer);
        fputc('\n', stdout);
    }
    LocalFree(argv);
    FreeLibrary(library);
    return status;
}
