// The POSIX side of where this program and its library lie
// (program_place.h).
#include "platform/program_place.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/utf8_text.h"

namespace whereabouts::platform {

bool WholeExecutableFolder(std::string& text, std::size_t& units) {
    std::error_code failed;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return false;
    text = exe.parent_path().string();
    std::u16string wide;
    text::Utf8ToUtf16(text, wide, text::IllFormed::Replace);
    units = wide.size();
    return true;
}

const void* LoadedLibrarySymbol(const char* file, const char* symbol) {
    void* library = ::dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    const void* code = ::dlsym(library, symbol);
    ::dlclose(library);  // the process still holds it from its start
    return code;
}

}  // namespace whereabouts::platform
