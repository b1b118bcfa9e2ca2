// A process that holds a named section for section tests:
//
//   section_holder NAME SIZE [--wait]
//
// With --wait it prints "waiting" and opens the section only when the line
// "go" arrives, so that a test can let many start at the same moment. It
// creates or opens the section, maps it (read-only when it existed), and
// prints "C BYTES FIRST" (creator), "A BYTES FIRST" (attached; FIRST is the
// view's first byte in hex) or "F" (failed). Then, one command per line:
// "w" writes 5a into the first byte ("written"), "c" unmaps and closes the
// section ("closed"). The end of input ends the program.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/platform.h"

using namespace whereabouts::platform;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: section_holder NAME SIZE [--wait]\n";
        return 2;
    }
    const std::string narrow = argv[1];
    const std::u16string name(narrow.begin(), narrow.end());  // names are ASCII
    const auto size = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    std::string line;
    if (argc > 3 && std::string(argv[3]) == "--wait") {
        std::cout << "waiting" << std::endl;
        if (!std::getline(std::cin, line) || line.rfind("go", 0) != 0) return 3;
    }

    bool existed = false;
    Section* section = CreateOrOpenSection(name.c_str(), size, &existed);
    std::size_t bytes = 0;
    auto* view = section == nullptr
                     ? nullptr
                     : static_cast<unsigned char*>(MapSection(
                           section, existed ? SectionAccess::ReadOnly : SectionAccess::ReadWrite,
                           &bytes));
    if (view == nullptr) {
        std::cout << "F" << std::endl;
    } else {
        char first[3];
        std::snprintf(first, sizeof first, "%02x", view[0]);
        std::cout << (existed ? "A " : "C ") << bytes << ' ' << first << std::endl;
    }

    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "w" && view != nullptr && !existed) {
            view[0] = 0x5A;
            std::cout << "written" << std::endl;
        } else if (line == "c") {
            if (view != nullptr) UnmapSection(section, view);
            if (section != nullptr) CloseSection(section);
            view = nullptr;
            section = nullptr;
            std::cout << "closed" << std::endl;
        }
    }
    return 0;
}
