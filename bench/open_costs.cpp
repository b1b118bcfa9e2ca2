// The costs of opening the bundled data set, measured on the testing
// library (section names of this build tree's own, so that no other
// program's region is met): the creator's open, an attacher's open, the
// private memory an attached process adds, and the proportional memory (Pss)
// of the region in 64 attached processes that have each read every page.
// Then, while one process holds the bundled set (A), 32 processes of a data
// set B that differs in one record start from a folder of their own: the
// Pss of B's region in all of them, and whether every one answers from B.
//
// Prints rows of the bench table (figure, measured, reference, ratio, goal).
// Runs itself as the child processes:  open_costs --child LIBRARY OBJECT [hold]
// (OBJECT: the path of the region's object, or the start of the paths of
// the regions named after a data set's fingerprint).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "fixture_writer.h"
#include "largest_data_set.h"
#include "platform/unix_section_paths.h"

#if !defined(WHEREABOUTS_TESTING_SECTION_SUFFIX) || !defined(WHEREABOUTS_TESTING_UPDATE_DIR)
#error "the testing library's section suffix and update folder must be given"
#endif
static_assert(sizeof(WHEREABOUTS_TESTING_SECTION_SUFFIX) > 1, "the real library's sections are not for measuring");

namespace fs = std::filesystem;
using whereabouts::fixture::ChildProcess;

namespace {

const char16_t MapDataName[] = u"WhereaboutsMapData" WHEREABOUTS_TESTING_SECTION_SUFFIX;
const char16_t UpdFlagName[] = u"WhereaboutsUpdFlag" WHEREABOUTS_TESTING_SECTION_SUFFIX;

void RemoveSections() {
    for (const char16_t* name : {MapDataName, UpdFlagName}) {
        whereabouts::platform::SectionPaths paths;
        if (!whereabouts::platform::ComposeSectionPaths(name, &paths)) continue;
        ::shm_unlink(paths.Object);
        ::unlink(paths.Guard);
        ::unlink(paths.Holders);
    }
}

bool MappingOf(const std::string& header, const std::string& object) {
    // A path ends the header line; the start of the paths of data-set
    // regions (ending with '.') is met anywhere in it.
    if (!object.empty() && object.back() == '.') return header.find(object) != std::string::npos;
    return header.size() >= object.size() &&
           header.compare(header.size() - object.size(), object.size(), object) == 0;
}

// Sums the given fields of a smaps file, in kB; with mapping set, only over
// the mappings of that object (MappingOf).
long SumSmaps(const std::string& file, std::initializer_list<const char*> fields, const std::string& mapping = "") {
    std::ifstream in(file);
    std::string line;
    long total = 0;
    bool counting = mapping.empty();
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (!first.empty() && first.back() != ':') {  // a mapping's header line
            if (!mapping.empty()) counting = MappingOf(line, mapping);
            continue;
        }
        long value = 0;
        if (!counting || !(words >> value)) continue;
        for (const char* field : fields)
            if (first == field) total += value;
    }
    return total;
}

// Reads every page of the region's mapping, as a process that queried every
// table would.
void TouchMapping(const std::string& objectPath) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (!MappingOf(line, objectPath)) continue;
        unsigned long start = 0, end = 0;
        std::sscanf(line.c_str(), "%lx-%lx", &start, &end);
        volatile unsigned char sink = 0;
        for (unsigned long at = start; at < end; at += 4096) sink = sink + *reinterpret_cast<const unsigned char*>(at);
    }
}

int Child(const std::string& library, const std::string& objectPath, bool hold) {
    const long before = SumSmaps("/proc/self/smaps_rollup", {"Private_Clean:", "Private_Dirty:"});
    const auto start = std::chrono::steady_clock::now();
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto end = std::chrono::steady_clock::now();
    const long after = SumSmaps("/proc/self/smaps_rollup", {"Private_Clean:", "Private_Dirty:"});
    if (handle == nullptr) return 3;
    auto role = reinterpret_cast<int (*)()>(::dlsym(handle, "WhereaboutsTestingRole"));
    auto ownSection = reinterpret_cast<int (*)()>(::dlsym(handle, "WhereaboutsTestingOwnSection"));
    auto get = reinterpret_cast<int (*)(const char16_t*, char16_t*)>(::dlsym(handle, "GetWhereabouts"));
    if (hold) TouchMapping(objectPath);
    // The answer for one number, as its UTF-16 units in hex.
    char16_t answer[64] = {};
    std::string units = "-";
    if (get != nullptr && get(u"13812345678", answer) == 0) {
        units.clear();
        for (const char16_t* c = answer; *c != 0; ++c) {
            char unit[8];
            std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(*c));
            units += unit;
        }
    }
    std::printf("%d %.1f %ld %d %s\n", role ? role() : -1,
                std::chrono::duration<double, std::micro>(end - start).count(), after - before,
                ownSection ? ownSection() : -1, units.c_str());
    std::fflush(stdout);
    if (hold) {
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        }
    }
    return 0;
}

// The floor of a creator's open: make a shared-memory object of bytes,
// map it with its pages populated and read each data file of folder into it
// once, one after the other. Prints the microseconds that took.
int Floor(const std::string& folder, std::size_t bytes) {
    const auto start = std::chrono::steady_clock::now();
    const std::string name = "/whereabouts-open-floor-" + std::to_string(::getpid());
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) return 3;
    auto* view = static_cast<char*>(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0));
    if (view == MAP_FAILED) return 3;
    std::size_t at = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const int file = ::open(entry.path().c_str(), O_RDONLY);
        struct stat st {};
        if (file < 0 || ::fstat(file, &st) != 0 || at + static_cast<std::size_t>(st.st_size) > bytes) return 3;
        for (std::size_t done = 0; done < static_cast<std::size_t>(st.st_size);) {
            const ssize_t n = ::read(file, view + at + done, static_cast<std::size_t>(st.st_size) - done);
            if (n <= 0) return 3;
            done += static_cast<std::size_t>(n);
        }
        ::close(file);
        at += (static_cast<std::size_t>(st.st_size) + 7) / 8 * 8;
    }
    ::munmap(view, bytes);
    ::close(fd);
    ::shm_unlink(name.c_str());
    std::printf("%.1f\n", std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    return 0;
}

struct Opened {
    int Role = -1;
    double Microseconds = 0;
    long PrivateKilobytes = 0;
    int OwnSection = -1;
    std::string Answer;
};

Opened Parse(const std::string& line) {
    Opened o;
    std::istringstream(line) >> o.Role >> o.Microseconds >> o.PrivateKilobytes >> o.OwnSection >> o.Answer;
    return o;
}

// Data set B: the bundled set with the record of 1381234 given the place of
// a record of another province.
bool WriteDataSetB(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) fs::copy_file(entry.path(), to / entry.path().filename());
    const fs::path table = to / "HandSetCode_13.dat";
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(table, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t records = bytes.size() / 8;
    auto key = [&](std::size_t i) {
        std::int32_t k;
        std::memcpy(&k, &bytes[i * 8], 4);
        return k;
    };
    std::size_t at = records;
    for (std::size_t i = 0; i < records; ++i)
        if (key(i) == 81234) at = i;
    if (at == records) return false;
    for (std::size_t i = 0; i < records; ++i) {
        if (bytes[i * 8 + 4] != bytes[at * 8 + 4]) {
            bytes[at * 8 + 4] = bytes[i * 8 + 4];
            bytes[at * 8 + 5] = bytes[i * 8 + 5];
            std::ofstream out(table, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            return true;
        }
    }
    return false;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3], argc >= 5);
    if (argc >= 4 && std::string(argv[1]) == "--floor") return Floor(argv[2], std::stoull(argv[3]));

    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string library = WHEREABOUTS_TESTING_LIBRARY;
    whereabouts::platform::SectionPaths paths;
    if (!whereabouts::platform::ComposeSectionPaths(MapDataName, &paths)) return 1;
    const std::string objectPath = std::string("/dev/shm") + paths.Object;

    std::error_code ignored;
    fs::remove_all(WHEREABOUTS_TESTING_UPDATE_DIR, ignored);
    RemoveSections();

    auto startFrom = [&](const std::string& program, const std::string& object, bool hold) {
        std::vector<std::string> args{"--child", library, object};
        if (hold) args.push_back("hold");
        return std::make_unique<ChildProcess>(program, args);
    };
    auto start = [&](bool hold) { return startFrom(self, objectPath, hold); };
    auto opened = [](ChildProcess& child) {
        std::string line;
        child.ReadLine(&line, std::chrono::seconds(60));
        return Parse(line);
    };

    // Creators one after the other, each ending before the next: the time of
    // planning, creating and loading, beside its floor.
    auto creatorOpens = [&](const std::string& program, const fs::path& data, std::size_t* regionBytes) {
        std::vector<double> opens, floors;
        for (int i = 0; i < 11; ++i) {
            auto child = startFrom(program, objectPath, true);
            const Opened o = opened(*child);
            struct stat st {};
            if (o.Role != 1 || ::stat(objectPath.c_str(), &st) != 0) return std::pair<double, double>{-1, -1};
            *regionBytes = static_cast<std::size_t>(st.st_size);
            child->CloseInput();
            child->Wait();
            opens.push_back(o.Microseconds);
            ChildProcess floor(self, {"--floor", data.string(), std::to_string(*regionBytes)});
            std::string line;
            floor.ReadLine(&line, std::chrono::seconds(60));
            floor.Wait();
            floors.push_back(std::atof(line.c_str()));
        }
        return std::pair<double, double>{Median(opens), Median(floors)};
    };
    std::size_t bundledBytes = 0, largestBytes = 0;
    const auto [bundledOpen, bundledFloor] =
        creatorOpens(self, fs::path(self).parent_path() / "TelCodeData", &bundledBytes);
    whereabouts::fixture::TempFolder largestFolder;
    const std::string largestProgram = (largestFolder.Path() / "open_costs").string();
    fs::copy_file(self, largestProgram);
    whereabouts::bench::WriteLargestDataSet(largestFolder.Path() / "TelCodeData");
    const auto [largestOpen, largestFloor] =
        creatorOpens(largestProgram, largestFolder.Path() / "TelCodeData", &largestBytes);
    if (bundledOpen < 0 || largestOpen < 0) {
        std::fprintf(stderr, "a first process did not create the region\n");
        return 1;
    }

    // The creator plans, creates and loads the region, and holds it.
    auto creator = start(true);
    const Opened created = opened(*creator);
    if (created.Role != 1) {
        std::fprintf(stderr, "the first process did not create the region (role %d)\n", created.Role);
        return 1;
    }
    struct stat object {};
    ::stat(objectPath.c_str(), &object);
    const double regionKilobytes = double(object.st_size) / 1024;

    // Attachers one after the other: the time and private memory of an open.
    std::vector<double> times, privates;
    for (int i = 0; i < 21; ++i) {
        auto child = start(false);
        const Opened o = opened(*child);
        child->Wait();
        if (o.Role != 2) {
            std::fprintf(stderr, "an attacher did not attach (role %d)\n", o.Role);
            return 1;
        }
        times.push_back(o.Microseconds);
        privates.push_back(double(o.PrivateKilobytes));
    }

    // 64 attachers at once, each having read every page of the region.
    std::vector<std::unique_ptr<ChildProcess>> held;
    for (int i = 0; i < 64; ++i) held.push_back(start(true));
    double regionPss = 0;
    for (auto& child : held) {
        if (opened(*child).Role != 2) {
            std::fprintf(stderr, "one of the 64 did not attach\n");
            return 1;
        }
    }
    for (auto& child : held)
        regionPss += double(SumSmaps("/proc/" + std::to_string(child->Pid()) + "/smaps", {"Pss:"}, objectPath));
    const double creatorPss =
        double(SumSmaps("/proc/" + std::to_string(creator->Pid()) + "/smaps", {"Pss:"}, objectPath));
    for (auto& child : held) child->CloseInput();
    for (auto& child : held) child->Wait();
    held.clear();

    // 32 processes of data set B while the creator holds A.
    const fs::path folderB = fs::temp_directory_path() / ("whereabouts-open-costs-" + std::to_string(::getpid()));
    fs::remove_all(folderB, ignored);
    fs::create_directories(folderB);
    const std::string programB = (folderB / "open_costs").string();
    fs::copy_file(self, programB);
    if (!WriteDataSetB(fs::path(self).parent_path() / "TelCodeData", folderB / "TelCodeData")) {
        std::fprintf(stderr, "the bundled set has no record of 1381234 to change\n");
        return 1;
    }
    const std::string prefixB = objectPath.substr(0, objectPath.rfind('.') + 1);
    std::vector<std::unique_ptr<ChildProcess>> heldB;
    for (int i = 0; i < 32; ++i) heldB.push_back(startFrom(programB, prefixB, true));
    int fromB = 0, ownSections = 0;
    std::string answerB;
    std::vector<Opened> openedB;
    for (auto& child : heldB) openedB.push_back(opened(*child));
    if (!openedB.empty()) answerB = openedB.front().Answer;
    for (const Opened& o : openedB) {
        fromB += o.Answer == answerB && o.Answer != created.Answer && o.Answer != "-";
        ownSections += o.OwnSection == 1;
    }
    double regionPssB = 0, regionKilobytesB = 0;
    for (auto& child : heldB)
        regionPssB += double(SumSmaps("/proc/" + std::to_string(child->Pid()) + "/smaps", {"Pss:"}, prefixB));
    for (const auto& entry : fs::directory_iterator("/dev/shm")) {
        const std::string name = "/dev/shm/" + entry.path().filename().string();
        // prefix, 32 hex digits, '.', the user id: B's object, not A's.
        if (name.size() > prefixB.size() + 33 && name.compare(0, prefixB.size(), prefixB) == 0 &&
            name[prefixB.size() + 32] == '.' && name.find(".guard") == std::string::npos &&
            name.find(".holders") == std::string::npos)
            regionKilobytesB = double(fs::file_size(entry.path())) / 1024;
    }
    for (auto& child : heldB) child->CloseInput();
    for (auto& child : heldB) child->Wait();
    creator->CloseInput();
    creator->Wait();
    RemoveSections();
    for (const auto& entry : fs::directory_iterator("/dev/shm")) {
        const std::string name = "/dev/shm/" + entry.path().filename().string();
        if (name.size() > prefixB.size() + 33 && name.compare(0, prefixB.size(), prefixB) == 0 &&
            name[prefixB.size() + 32] == '.')
            fs::remove(entry.path(), ignored);
    }
    fs::remove_all(folderB, ignored);

    std::printf("open as creator (plan, create, load), bundled set (%.1f MB region)\t%.2f ms\tcreate, map, read each file once %.2f ms\t%.2fx\t<= 2x\n",
                double(bundledBytes) / 1e6, bundledOpen / 1000, bundledFloor / 1000, bundledOpen / bundledFloor);
    std::printf("open as creator (plan, create, load), largest set (%.1f MB region)\t%.2f ms\tcreate, map, read each file once %.2f ms\t%.2fx\t<= 2x\n",
                double(largestBytes) / 1e6, largestOpen / 1000, largestFloor / 1000, largestOpen / largestFloor);
    std::printf("open as attacher, fingerprint of its data included (median of 21)\t%.0f us\t\t\t<= 1500 us\n",
                Median(times));
    std::printf("private memory an attacher adds (median)\t%.0f KiB\t\t\t<= 256 KiB\n", Median(privates));
    std::printf("region Pss in 64 attachers + creator\t%.0f KiB\t64 copies %.0f KiB\t%.2f copies\t1 copy\n",
                regionPss + creatorPss, 64 * regionKilobytes, (regionPss + creatorPss) / regionKilobytes);
    std::printf("region Pss of data set B in 32 processes while A is held\t%.0f KiB\t32 copies %.0f KiB\t%.2f copies\t1 copy\n",
                regionPssB, 32 * regionKilobytesB, regionKilobytesB > 0 ? regionPssB / regionKilobytesB : 0.0);
    std::printf("processes of B that answer from B, in B's own region\t%d of 32\t%d in its own region\t\t32 of 32\n",
                fromB, ownSections);
    return 0;
}
