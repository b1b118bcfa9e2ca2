// A host program for process tests: loads the library it is given, reports
// the role the library's opening left it with, and answers numbers.
//
//   test_host LIBRARY [--hold] [NUMBER...]
//
// Prints "role NAME", then "NUMBER<TAB>RESULT<TAB>ANSWER" for each number.
// With --hold it then prints "ready" and answers one number per line of
// standard input; the line "unload" unloads the library ("unloaded"), and
// the end of input ends the program.
#include <dlfcn.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "support/utf_text.h"
#include "whereabouts.h"

namespace {

using GetWhereaboutsFunction = int (*)(const WhereaboutsUnit*, WhereaboutsUnit*);
using RoleFunction = int (*)();

void Answer(GetWhereaboutsFunction get, const std::string& number) {
    std::u16string wide(number.begin(), number.end());  // numbers are ASCII
    WhereaboutsUnit answer[WHEREABOUTS_ANSWER_UNITS];
    const int result = get(wide.c_str(), answer);
    std::cout << number << '\t' << result << '\t' << whereabouts::testing::Utf8(answer) << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: test_host LIBRARY [--hold] [NUMBER...]\n";
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::cerr << dlerror() << '\n';
        return 3;
    }
    auto get = reinterpret_cast<GetWhereaboutsFunction>(dlsym(library, "GetWhereabouts"));
    auto role = reinterpret_cast<RoleFunction>(dlsym(library, "WhereaboutsTestingRole"));
    if (get == nullptr) return 4;
    static const char* const Roles[] = {"none", "creator", "attached", "private"};
    const int r = role != nullptr ? role() : -1;
    std::cout << "role " << (r >= 0 && r < 4 ? Roles[r] : "unknown") << std::endl;

    bool hold = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hold")
            hold = true;
        else
            Answer(get, arg);
    }
    if (!hold) return 0;
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "unload") {
            dlclose(library);
            library = nullptr;
            get = nullptr;
            std::cout << "unloaded" << std::endl;
        } else if (get != nullptr) {
            Answer(get, line);
        }
    }
    return 0;
}
