// The Win32 side of where this program and its library lie
// (program_place.h), and the folder test that only programs ask for.
#include "platform/program_place.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/utf8_text.h"

namespace whereabouts::platform {

bool WholeExecutableFolder(std::string& text, std::size_t& units) {
    // The system's own limit for a path is 32767 units.
    std::vector<wchar_t> path(32768);
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) return false;
    std::size_t end = n;
    while (end > 0 && path[end - 1] != L'\\' && path[end - 1] != L'/') --end;
    if (end > 1) --end;
    std::u16string wide(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(end));
    std::string bytes(3 * wide.size() + 1, '\0');
    bytes.resize(text::EncodeUtf8(wide.c_str(), bytes.data()));
    text = bytes;
    units = end;
    return true;
}

const void* LoadedLibrarySymbol(const char* file, const char* symbol) {
    const HMODULE library = ::GetModuleHandleA(file);
    if (library == nullptr) return nullptr;
    return reinterpret_cast<const void*>(::GetProcAddress(library, symbol));
}

// The library never asks whether a folder exists (it lists or opens what it
// reads), so the Windows side of this test of platform.h lies here.
bool FolderExists(const char16_t* path) {
    const DWORD attributes = ::GetFileAttributesW(reinterpret_cast<const wchar_t*>(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace whereabouts::platform
