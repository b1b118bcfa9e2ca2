// whereabouts-data: builds a data set from its source, writes one back as
// source, checks one as the library will read it, and writes update folders.
#include <cstring>
#include <iostream>
#include <string>

#include "commands.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <vector>

#include "platform/utf8_text.h"
#endif

#ifndef WHEREABOUTS_VERSION
#define WHEREABOUTS_VERSION "unknown"
#endif

namespace {

const char Usage[] =
    "usage: whereabouts-data build SRC OUT\n"
    "       whereabouts-data dump DIR OUT\n"
    "       whereabouts-data check DIR [--update UPD]\n"
    "       whereabouts-data update BASE CHANGES OUT\n"
    "       whereabouts-data --help | --version\n";

const char Help[] =
    "\n"
    "  build SRC OUT           compile SRC/mobile.tsv, SRC/areacodes.tsv and\n"
    "                          SRC/callingcodes.tsv (and SRC/names.tsv when present)\n"
    "                          into the data files of the folder OUT\n"
    "  dump DIR OUT            write the data set in DIR back as source into OUT\n"
    "  check DIR               verify the data set in DIR as the library reads it\n"
    "    --update UPD          with the update folder UPD, combined as the library\n"
    "                          combines them (UPD may hold any of the files)\n"
    "  update BASE CHANGES OUT write into OUT the update files that bring the data\n"
    "                          set BASE up to the changed and new blocks of CHANGES\n"
    "                          (a file in the form of mobile.tsv)\n"
    "\n"
    "OUT is written whole or not at all: the files go into a new folder beside it,\n"
    "which then takes its place. An existing OUT is replaced only when it holds\n"
    "nothing but files of the kind written. OUT may not be the input folder nor\n"
    "hold it, and an update folder may not lie inside its BASE. The source format\n"
    "is described in docs/data-format.md.\n"
    "\n"
    "Exit status: 0 done (check: no problem), 1 errors in the data or the files\n"
    "(check: problems found), 2 usage error.\n";

int UsageError(const std::string& message) {
    std::cerr << "whereabouts-data: " << message << '\n' << Usage << "Try 'whereabouts-data --help'.\n";
    return 2;
}

}  // namespace

int Run(int argc, char** argv) {
    using namespace whereabouts::datatool;
    if (argc < 2) return UsageError("no command given");
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << Usage << Help;
        return 0;
    }
    if (command == "--version") {
        std::cout << "whereabouts-data " << WHEREABOUTS_VERSION << '\n';
        return 0;
    }
    if (command == "check" && argc == 5 && std::strcmp(argv[3], "--update") == 0) {
        if (argv[2][0] == '\0' || argv[4][0] == '\0') return UsageError("empty operand");
        return RunCheck(argv[2], argv[4], std::cout);
    }
    struct {
        const char* Name;
        int Operands;
    } const commands[] = {{"build", 2}, {"dump", 2}, {"check", 1}, {"update", 3}};
    for (const auto& c : commands) {
        if (command != c.Name) continue;
        for (int i = 2; i < argc; ++i)
            if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
                std::cout << Usage << Help;
                return 0;
            }
        if (argc - 2 != c.Operands)
            return UsageError(command + " takes " + std::to_string(c.Operands) + " operand(s), " +
                              std::to_string(argc - 2) + " given");
        for (int i = 2; i < argc; ++i)
            if (argv[i][0] == '\0') return UsageError("empty operand");
        if (command == "build") return RunBuild(argv[2], argv[3], std::cerr);
        if (command == "dump") return RunDump(argv[2], argv[3], std::cerr);
        if (command == "check") return RunCheck(argv[2], "", std::cout);
        return RunUpdate(argv[2], argv[3], argv[4], std::cerr);
    }
    return UsageError("unknown command " + std::string("'") + command + "'");
}

#ifdef _WIN32
// Arguments arrive in UTF-16 and are used as UTF-8, as on Linux; output is
// UTF-8 bytes with LF line ends, as on Linux.
int wmain(int argc, wchar_t** argv) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    std::vector<std::string> arguments(static_cast<std::size_t>(argc));
    std::vector<char*> pointers;
    for (int i = 0; i < argc; ++i) {
        if (!whereabouts::text::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i]), arguments[i],
                                            whereabouts::text::IllFormed::Fail)) {
            std::cerr << "whereabouts-data: argument " << i << " is not valid UTF-16\n";
            return 2;
        }
        pointers.push_back(arguments[i].data());
    }
    pointers.push_back(nullptr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return Run(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
