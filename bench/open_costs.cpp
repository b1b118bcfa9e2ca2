// The costs of opening the bundled data set, measured on the testing
// library (section names of this build tree's own, so that no other
// program's region is met): the creator's open, an attacher's open, the
// private memory an attached process adds, and the proportional memory (Pss)
// of the region in 64 attached processes that have each read every page.
//
// Prints rows of the bench table (figure, measured, reference, ratio, goal).
// Runs itself as the child processes:  open_costs --child LIBRARY OBJECT [hold]
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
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

// Sums the given fields of a smaps file, in kB; with mapping set, only over
// the mappings of that path.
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
            if (!mapping.empty()) counting = line.size() >= mapping.size() &&
                                             line.compare(line.size() - mapping.size(), mapping.size(), mapping) == 0;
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
        if (line.size() < objectPath.size() ||
            line.compare(line.size() - objectPath.size(), objectPath.size(), objectPath) != 0)
            continue;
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
    if (hold) TouchMapping(objectPath);
    std::printf("%d %.1f %ld\n", role ? role() : -1,
                std::chrono::duration<double, std::micro>(end - start).count(), after - before);
    std::fflush(stdout);
    if (hold) {
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        }
    }
    return 0;
}

struct Opened {
    int Role = -1;
    double Microseconds = 0;
    long PrivateKilobytes = 0;
};

Opened Parse(const std::string& line) {
    Opened o;
    std::istringstream(line) >> o.Role >> o.Microseconds >> o.PrivateKilobytes;
    return o;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3], argc >= 5);

    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string library = WHEREABOUTS_TESTING_LIBRARY;
    whereabouts::platform::SectionPaths paths;
    if (!whereabouts::platform::ComposeSectionPaths(MapDataName, &paths)) return 1;
    const std::string objectPath = std::string("/dev/shm") + paths.Object;

    std::error_code ignored;
    fs::remove_all(WHEREABOUTS_TESTING_UPDATE_DIR, ignored);
    RemoveSections();

    auto start = [&](bool hold) {
        std::vector<std::string> args{"--child", library, objectPath};
        if (hold) args.push_back("hold");
        return std::make_unique<ChildProcess>(self, args);
    };
    auto opened = [](ChildProcess& child) {
        std::string line;
        child.ReadLine(&line, std::chrono::seconds(60));
        return Parse(line);
    };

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
    creator->CloseInput();
    creator->Wait();
    RemoveSections();

    std::printf("open as creator (plan, create, load)\t%.2f ms\t\t\t\n", created.Microseconds / 1000);
    std::printf("open as attacher (median of 21)\t%.0f us\t\t\t<= 500 us\n", Median(times));
    std::printf("private memory an attacher adds (median)\t%.0f KiB\t\t\t<= 256 KiB\n", Median(privates));
    std::printf("region Pss in 64 attachers + creator\t%.0f KiB\t64 copies %.0f KiB\t%.2f copies\t1 copy\n",
                regionPss + creatorPss, 64 * regionKilobytes, (regionPss + creatorPss) / regionKilobytes);
    return 0;
}
