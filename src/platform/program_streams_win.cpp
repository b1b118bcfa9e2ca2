// The Win32 side of a program's arguments and standard streams
// (program_streams.h).
#include "platform/program_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <new>

#include "platform/utf8_text.h"

namespace whereabouts::platform {

void UseUtf8Arguments(int* argc, char*** argv) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide == nullptr) return;
    // Kept for the life of the process, as argv is.
    char** utf8 = new (std::nothrow) char*[n + 1];
    for (int i = 0; utf8 != nullptr && i < n; ++i) {
        const std::size_t units = std::wcslen(wide[i]);
        utf8[i] = new (std::nothrow) char[3 * units + 1];
        if (utf8[i] == nullptr) {
            utf8 = nullptr;  // out of memory: keep the runtime's arguments
            break;
        }
        const std::size_t bytes = text::EncodeUtf8(reinterpret_cast<const char16_t*>(wide[i]), utf8[i]);
        utf8[i][bytes] = 0;
    }
    LocalFree(wide);
    if (utf8 == nullptr) return;
    utf8[n] = nullptr;
    *argc = n;
    *argv = utf8;
}

void UseBinaryStreams(unsigned streams) {
    if (streams & StandardInput) _setmode(0, _O_BINARY);
    if (streams & StandardOutput) _setmode(1, _O_BINARY);
    if (streams & StandardError) _setmode(2, _O_BINARY);
}

long ReadStandardInput(char* buffer, std::size_t room) {
    unsigned chunk = room > 0x40000000 ? 0x40000000u : static_cast<unsigned>(room);
    return _read(0, buffer, chunk);
}

bool WriteStandardOutput(const char* bytes, std::size_t n) {
    while (n > 0) {
        unsigned chunk = n > 0x40000000 ? 0x40000000u : static_cast<unsigned>(n);
        int done = _write(1, bytes, chunk);
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool StandardInputIsTerminal() { return _isatty(0) != 0; }

// Without a cheap test for every kind of handle, a read is taken as one
// that may wait: the output is written before each read.
bool StandardInputReady() { return false; }

}  // namespace whereabouts::platform
