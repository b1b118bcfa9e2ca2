// A host program for process tests: loads the library it is given, reports
// the role the library's opening left it with, and answers numbers.
//
//   test_host LIBRARY [--hold] [--vouched] [--also LIBRARY] [NUMBER...]
//
// --also loads a second library of ours after the first one and prints
// "also N", N the result of its WhereaboutsDetailsHasDataSet (-1 when it has
// none), before the numbers.
// Prints "role NAME" (with --vouched followed by " vouched" when the library
// attached without reading its files, else " read"), then "NUMBER<TAB>RESULT<TAB>ANSWER" for each number.
// NAME is none, creator, attached or private; "set-creator" and
// "set-attached" name the roles in a region under the data set's own name
// (not the primary one).
// With --hold it then prints "ready" and answers one number per line of
// standard input; the line "unload" unloads the library ("unloaded"), and
// the end of input ends the program. A library without the testing role
// report (the real one) gives "role unknown".
//
// On Windows the library is loaded with LoadLibraryW, as hosts load it: a
// bare file name is found beside this program.
#ifdef _WIN32
#include "support/windows_api.h"
#include <fcntl.h>
#include <io.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <iostream>
#include <string>

#include "support/utf_text.h"
#include "whereabouts.h"

namespace {

using GetWhereaboutsFunction = int(WHEREABOUTS_CALL*)(const WhereaboutsUnit*, WhereaboutsUnit*);
using RoleFunction = int (*)();

void Answer(GetWhereaboutsFunction get, const std::string& number) {
    std::basic_string<WhereaboutsUnit> wide(number.begin(), number.end());  // numbers are ASCII
    WhereaboutsUnit answer[WHEREABOUTS_ANSWER_UNITS];
    const int result = get(wide.c_str(), answer);
    const std::u16string text(answer, answer + std::char_traits<WhereaboutsUnit>::length(answer));
    std::cout << number << '\t' << result << '\t' << whereabouts::testing::Utf8(text) << std::endl;
}

#ifdef _WIN32
using Library = HMODULE;

Library Load(const char* utf8) {
    const std::u16string name = whereabouts::testing::Utf16(utf8);
    const std::wstring wide(name.begin(), name.end());
    Library library = ::LoadLibraryW(wide.c_str());
    if (library == nullptr) std::cerr << "LoadLibraryW failed: " << ::GetLastError() << '\n';
    return library;
}

template <typename Function>
Function Find(Library library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

void Unload(Library library) { ::FreeLibrary(library); }
#else
using Library = void*;

Library Load(const char* path) {
    Library library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) std::cerr << dlerror() << '\n';
    return library;
}

template <typename Function>
Function Find(Library library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

void Unload(Library library) { dlclose(library); }
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Lines end in "\n" alone, as on POSIX.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (argc < 2) {
        std::cerr << "usage: test_host LIBRARY [--hold] [NUMBER...]\n";
        return 2;
    }
    Library library = Load(argv[1]);
    if (library == nullptr) return 3;
    auto get = Find<GetWhereaboutsFunction>(library, "GetWhereabouts");
    auto role = Find<RoleFunction>(library, "WhereaboutsTestingRole");
    auto ownSection = Find<RoleFunction>(library, "WhereaboutsTestingOwnSection");
    if (get == nullptr) return 4;
    auto vouched = Find<RoleFunction>(library, "WhereaboutsTestingVouched");
    static const char* const Roles[] = {"none", "creator", "attached", "private"};
    const int r = role != nullptr ? role() : -1;
    const bool own = ownSection != nullptr && ownSection() == 1;
    bool showVouched = false;
    for (int i = 2; i < argc; ++i) showVouched = showVouched || std::string(argv[i]) == "--vouched";
    std::cout << "role " << (own ? "set-" : "") << (r >= 0 && r < 4 ? Roles[r] : "unknown")
              << (showVouched ? (vouched != nullptr && vouched() == 1 ? " vouched" : " read") : "") << std::endl;

    bool hold = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hold") {
            hold = true;
        } else if (arg == "--also" && i + 1 < argc) {
            Library also = Load(argv[++i]);
            auto has = also != nullptr ? Find<RoleFunction>(also, "WhereaboutsDetailsHasDataSet") : nullptr;
            std::cout << "also " << (has != nullptr ? has() : -1) << std::endl;
        } else if (arg != "--vouched") {
            Answer(get, arg);
        }
    }
    if (!hold) return 0;
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "unload") {
            Unload(library);
            library = nullptr;
            get = nullptr;
            std::cout << "unloaded" << std::endl;
        } else if (get != nullptr) {
            Answer(get, line);
        }
    }
    return 0;
}
