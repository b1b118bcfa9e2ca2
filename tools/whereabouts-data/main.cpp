// whereabouts-data: builds a data set from its source, writes one back as
// source, checks one as the library will read it, writes update folders,
// converts files of changes and compares what two data sets answer.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "datakit/datakit.h"
#include "library_folders.h"
#include "platform/program_streams.h"
#include "platform/utf8_text.h"

#ifndef WHEREABOUTS_VERSION
// Stands in only when the build passes no version, so that --version still compiles and prints
// something.
#define WHEREABOUTS_VERSION "unknown"
#endif

namespace {

// Goes to standard error after a usage mistake and to standard output when help is asked for,
// where Help follows it directly.
const char Usage[] =
    "usage: whereabouts-data build SRC OUT\n"
    "       whereabouts-data dump DIR [--update UPD] OUT\n"
    "       whereabouts-data check [DIR [--update UPD]]\n"
    "       whereabouts-data update BASE CHANGES OUT [--list] [--new-names] [--replace]\n"
    "       whereabouts-data convert FILE --names BASE OUT.tsv [--new-names]\n"
    "       whereabouts-data diff A [--update-a UPD] B [--update-b UPD]\n"
    "       whereabouts-data install UPD [TARGET] [--base BASE]\n"
    "       whereabouts-data --help | --version\n";

// The leading line break sets this text off from Usage, which is printed just before it.
const char Help[] =
    "\n"
    "  build SRC OUT           compile SRC/mobile.tsv, SRC/areacodes.tsv and\n"
    "                          SRC/callingcodes.tsv (and SRC/names.tsv when present)\n"
    "                          into the data files of the folder OUT\n"
    "  dump DIR OUT            write the data set in DIR back as source into OUT\n"
    "    --update UPD          DIR with the update folder UPD, combined\n"
    "  check DIR               verify the data set in DIR as the library reads it\n"
    "    --update UPD          with the update folder UPD, combined as the library\n"
    "                          combines them (UPD may hold any of the files)\n"
    "  check                   verify the folders that the library reads for a\n"
    "                          program here, and say where each came from (beside\n"
    "                          the program, installed with the library, the\n"
    "                          environment variables WHEREABOUTS_DATA_DIR and\n"
    "                          WHEREABOUTS_UPDATE_DIR, the default)\n"
    "  update BASE CHANGES OUT write into OUT the update files that bring the data\n"
    "                          set BASE up to the changed and new blocks of CHANGES\n"
    "                          (in the form of mobile.tsv, a CSV file with a header\n"
    "                          or a phone.dat file); an OUT made for BASE keeps its\n"
    "                          earlier changes\n"
    "    --list                print each added or changed block, old and new\n"
    "    --new-names           add names that match none of BASE as new names\n"
    "    --replace             start OUT afresh, without its earlier changes\n"
    "  convert FILE --names BASE OUT.tsv\n"
    "                          write the changes of FILE, names matched to those of\n"
    "                          BASE, in the form of mobile.tsv\n"
    "  diff A B                compare what the data sets A and B answer\n"
    "    --update-a UPD, --update-b UPD\n"
    "                          A or B with an update folder\n"
    "  install UPD [TARGET]    put the update folder UPD in place as TARGET (by default\n"
    "                          the library's update folder) in one step, once it\n"
    "                          passes the check with the base it was made for\n"
    "    --base BASE           that base (by default TelCodeData beside this program,\n"
    "                          else the data set installed with it)\n"
    "\n"
    "OUT is written whole or not at all: the files go into a new folder beside it,\n"
    "which then takes its place. An existing OUT is replaced only when it holds\n"
    "nothing but files of the kind written. OUT may not be the input folder nor\n"
    "hold it, and an update folder may not lie inside its BASE. The source format\n"
    "is described in docs/data-format.md.\n"
    "\n"
    "Exit status: 0 done (check: no problem; diff: the same answers), 1 errors in\n"
    "the data or the files (check: problems found; diff: answers differ), 2 usage\n"
    "error (diff: also any other error).\n";

// Returns the exit status for a usage error, so a caller can report and leave in one statement:
// return UsageError(...).
int UsageError(const std::string& message) {
    std::cerr << "whereabouts-data: " << message << '\n' << Usage << "Try 'whereabouts-data --help'.\n";
    return 2;
}

// Options keep their dashes and the order given, repeats included; Has and Value search them from
// the front.
struct Arguments {
    std::vector<std::string> Operands;
    std::vector<std::pair<std::string, std::string>> Options;  // name, value ("" for a flag)
};

// Splits the arguments after the command into operands and the options it
// knows; false with a usage error for an unknown option or a missing value.
bool Parse(int argc, char** argv, const std::vector<std::string>& flags, const std::vector<std::string>& valued,
           Arguments& args, std::string& error) {
    // argv[0] is the program and argv[1] the command, so the arguments to split begin at 2.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Only words longer than the two dashes are options. A bare "--" or a word such as "-x"
        // therefore falls through to the operands.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
                args.Options.push_back({a, ""});
            } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
                // An empty value is refused here, so that an empty string from Value can stand for
                // an option that was not given.
                if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                    error = a + " needs a value";
                    return false;
                }
                // Steps over the value as well, or it would be counted as an operand next. "dump D
                // --update U O" gives the operands D and O.
                args.Options.push_back({a, argv[++i]});
            } else {
                error = "unknown option " + a;
                return false;
            }
        } else if (a.empty()) {
            // Refused here because an empty name would otherwise pass the count of operands and
            // reach a command as a folder or file.
            error = "empty operand";
            return false;
        } else {
            args.Operands.push_back(a);
        }
    }
    return true;
}

bool Has(const Arguments& args, const std::string& name) {
    for (const auto& [n, v] : args.Options)
        if (n == name) return true;
    return false;
}

// The first of repeated options wins: "--update U1 --update U2" gives U1. An option that is absent
// gives "", which the commands receive as no update folder; use Has where absence must be told
// from a flag.
std::string Value(const Arguments& args, const std::string& name) {
    for (const auto& [n, v] : args.Options)
        if (n == name) return v;
    return "";
}

}  // namespace

// check without a folder: the library's folders for a program here.
int RunCheckOfLibraryFolders(std::ostream& out) {
    using namespace whereabouts::datakit;
    const LibraryFolders f = FindLibraryFolders();
    // The library can name an update folder that is not on disk, so its existence is asked
    // separately; the empty name is never looked up.
    const bool updateThere = !f.Update.empty() && FolderExists(f.Update);
    out << "base folder: " << (f.Base.empty() ? "none" : f.Base) << " (" << f.BaseOrigin << ")\n"
        << "update folder: " << (f.Update.empty() ? "none" : f.Update) << " (" << f.UpdateOrigin << "; "
        << (updateThere ? "exists" : "does not exist") << ")\n";
    // Having no base counts as a problem found, hence status 1 and not 2: the command line itself
    // was right.
    if (f.Base.empty()) {
        out << "no base folder: nothing to check\n";
        return 1;
    }
    // An update folder that does not exist is passed as "", the same value that a check of a given
    // folder passes without --update.
    return RunCheck(f.Base, updateThere ? f.Update : "", out);
}

// Picks the command, checks its arguments against the table and returns the exit status of the
// program. Both entry points end here, with arguments taken as UTF-8 on Windows.
int Run(int argc, char** argv) {
    using namespace whereabouts::datakit;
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
    // One row for each command: the operands it needs, how many more it may take, its flags, and
    // its options that take a value. Parse and the count test work from these rows, so a new
    // option must be listed here before the code below can see it.
    struct {
        const char* Name;
        std::size_t Operands, OptionalOperands;
        std::vector<std::string> Flags, Valued;
    } const commands[] = {
        {"build", 2, 0, {}, {}},
        {"dump", 2, 0, {}, {"--update"}},
        {"check", 1, 0, {}, {"--update"}},
        {"update", 3, 0, {"--list", "--new-names", "--replace"}, {}},
        {"convert", 2, 0, {"--new-names"}, {"--names"}},
        {"diff", 2, 0, {}, {"--update-a", "--update-b"}},
        {"install", 1, 1, {}, {"--base"}},
    };
    // A matching row always leads to a return, so the end of the loop is reached only by a name
    // that is in no row.
    for (const auto& c : commands) {
        if (command != c.Name) continue;
        // Looked for before Parse, which would reject --help as an unknown option. It also wins
        // over other mistakes: "build --help" prints the help although both operands are missing.
        for (int i = 2; i < argc; ++i)
            if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
                std::cout << Usage << Help;
                return 0;
            }
        Arguments args;
        std::string error;
        if (!Parse(argc, argv, c.Flags, c.Valued, args, error)) return UsageError(error);
        // Must come before the count test, since the row for check asks for one operand. With
        // options but no folder, as in "check --update U", there is no base named for the update,
        // so that is a usage error.
        if (command == "check" && args.Operands.empty()) {
            if (!args.Options.empty()) return UsageError("check --update needs a folder DIR");
            return RunCheckOfLibraryFolders(std::cout);
        }
        // For install the bounds are 1 and 1 + 1 = 2, so three operands give "install takes 1 or 2
        // operand(s), 3 given". The other rows have no optional operands and need the exact count.
        if (args.Operands.size() < c.Operands || args.Operands.size() > c.Operands + c.OptionalOperands)
            return UsageError(command + " takes " + std::to_string(c.Operands) +
                              (c.OptionalOperands != 0 ? " or " + std::to_string(c.Operands + c.OptionalOperands)
                                                       : std::string()) +
                              " operand(s), " + std::to_string(args.Operands.size()) + " given");
        // The count test guarantees the required operands, so o[0] up to that count can be indexed
        // without another test; an optional one still needs its size checked.
        const auto& o = args.Operands;
        if (command == "build") return RunBuild(o[0], o[1], std::cerr);
        if (command == "dump") return RunDump(o[0], Value(args, "--update"), o[1], std::cerr);
        // The findings are the result of a check and go to standard output, while build and dump
        // are given standard error for their messages.
        if (command == "check") return RunCheck(o[0], Value(args, "--update"), std::cout);
        if (command == "update") {
            UpdateOptions options;
            options.List = Has(args, "--list");
            options.NewNames = Has(args, "--new-names");
            options.Replace = Has(args, "--replace");
            return RunUpdate(o[0], o[1], o[2], std::cerr, options, std::cout);
        }
        if (command == "convert") {
            // The row only says that --names takes a value, not that it must be there, so convert
            // tests for it itself.
            if (!Has(args, "--names")) return UsageError("convert needs --names BASE");
            return RunConvert(o[0], Value(args, "--names"), o[1], Has(args, "--new-names"), std::cerr);
        }
        if (command == "install") {
            // By default, the folders the library reads for a program here.
            const LibraryFolders library = FindLibraryFolders();
            // Each default is replaced on its own: a TARGET leaves the base to the library's
            // choice, and --base leaves the target to it.
            return RunInstall(o[0], o.size() > 1 ? o[1] : library.Update,
                              Has(args, "--base") ? Value(args, "--base") : library.Base, std::cout, std::cerr);
        }
        // What is left is diff. A row added to the table without its own branch above would also
        // end up here.
        return RunDiff(o[0], Value(args, "--update-a"), o[1], Value(args, "--update-b"), std::cout, std::cerr);
    }
    return UsageError("unknown command " + std::string("'") + command + "'");
}

#ifdef _WIN32
// Arguments arrive in UTF-16 and are used as UTF-8, as on Linux; output is
// UTF-8 bytes with LF line ends, as on Linux.
int wmain(int argc, wchar_t** argv) {
    // The cast of argv below reads wchar_t units as char16_t, which needs both to have the same
    // size.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    // Sized once, before any pointer is taken: growing the vector later could move the strings and
    // leave the entries of pointers dangling.
    std::vector<std::string> arguments(static_cast<std::size_t>(argc));
    std::vector<char*> pointers;
    for (int i = 0; i < argc; ++i) {
        // An argument that is not valid UTF-16 stops the program, because an altered spelling
        // could name a different file from the one meant.
        if (!whereabouts::text::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i]), arguments[i],
                                            whereabouts::text::IllFormed::Fail)) {
            std::cerr << "whereabouts-data: argument " << i << " is not valid UTF-16\n";
            return 2;
        }
        pointers.push_back(arguments[i].data());
    }
    // Keeps the promise of C and C++ that argv[argc] is null.
    pointers.push_back(nullptr);
    namespace platform = whereabouts::platform;
    // Set before Run writes anything; in text mode Windows would turn each '\n' into "\r\n".
    platform::UseBinaryStreams(platform::StandardOutput | platform::StandardError);
    return Run(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return Run(argc, argv); }
#endif
