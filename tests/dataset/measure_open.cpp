// Measures opening a full-size data set: the time the library's load takes
// as creator and as attacher, and the private memory each adds. Not a test;
// run by hand:  dataset_measure [ROUNDS]
//
// The driver writes a full-size data set beside a copy of itself, then runs
// the copy with --open: the first holds the region as creator while the
// others attach. A run with no data set gives the library's own cost.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include <sys/mman.h>

#include "child_process.h"
#include "fixture_writer.h"
#include "platform/unix_section_paths.h"

using namespace whereabouts;
using namespace whereabouts::fixture;

namespace {

const std::string TestingLibrary = WHEREABOUTS_TESTING_LIBRARY;
const fs::path UpdateFolder = WHEREABOUTS_TESTING_UPDATE_DIR;

// What the test library's sections leave in the file system.
void RemoveSections() {
    for (const std::u16string& name :
         {std::u16string(u"WhereaboutsMapData" WHEREABOUTS_TESTING_SECTION_SUFFIX),
          std::u16string(u"WhereaboutsUpdFlag" WHEREABOUTS_TESTING_SECTION_SUFFIX)}) {
        platform::SectionPaths paths;
        if (!platform::ComposeSectionPaths(name.c_str(), &paths)) continue;
        ::shm_unlink(paths.Object);
        ::unlink(paths.Guard);
        ::unlink(paths.Holders);
    }
}

// Private_Clean + Private_Dirty of this process, in kB.
long PrivateKilobytes() {
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    long total = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        if (fields >> key >> value && (key == "Private_Clean:" || key == "Private_Dirty:"))
            total += value;
    }
    return total;
}

int Open(const std::string& library, bool hold) {
    const long before = PrivateKilobytes();
    const auto start = std::chrono::steady_clock::now();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto end = std::chrono::steady_clock::now();
    const long after = PrivateKilobytes();
    if (handle == nullptr) return 3;
    auto role = reinterpret_cast<int (*)()>(dlsym(handle, "WhereaboutsTestingRole"));
    static const char* const Roles[] = {"none", "creator", "attached", "private"};
    std::cout << (role ? Roles[role()] : "unknown") << ' '
              << std::chrono::duration<double, std::milli>(end - start).count() << ' '
              << (after - before) << std::endl;
    if (hold) {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    }
    return 0;
}

void WriteFullDataSet(const fs::path& base, const fs::path& update) {
    std::mt19937 random(20261218);
    // 20 handset tables of about 50000 records; 7 of them with updates that
    // change and add about 5000 records each.
    for (int t = 0; t < 20; ++t) {
        const int prefix = 10 + t * 4;
        std::vector<HandSetCodeRecord> records;
        for (int key = 0; key < 100000; ++key)
            if (random() % 2 == 0)
                records.push_back(HandSet(key, random() % 34, random() % 20, random() % 10, random() % 5));
        WriteFile(base / HandSetFile(prefix), BytesOf(records));
        if (t % 3 == 0) {
            std::vector<HandSetCodeRecord> changes;
            for (int i = 0; i < 5000; ++i) changes.push_back(HandSet(random() % 100000, 1, 1, 1, 1));
            WriteFile(update / HandSetFile(prefix), BytesOf(changes));
        }
    }
    std::vector<CityCodeRecord> areas;
    for (int code = 10; code < 10000 && areas.size() < 4000; code += 2)
        areas.push_back({static_cast<std::uint16_t>(code), static_cast<std::uint8_t>(code % 34), 0});
    WriteFile(base / "CityCode.dat", BytesOf(areas));
    std::vector<CountryCodeRecord> calling;
    for (std::uint32_t code = 1; calling.size() < 500; code += 7) calling.push_back({code, code % 300});
    WriteFile(base / "CountryCode.dat", BytesOf(calling));
    std::vector<std::string> countries(300, "某国");
    WriteFile(base / "CountryName.dat", CountryNameTable(countries));
    std::vector<Province> provinces(34, Province{"某省", std::vector<std::string>(40, "某市")});
    WriteFile(base / "ProvinceAndCity.dat", ProvinceAndCityTable(provinces));
    WriteFile(base / "CompanyAndCard.dat", CompanyAndCardTable({"甲", "乙", "丙", "丁", "戊"}));
    WriteFile(base / "AllFileInfo.dat", Bytes(sizeof(AllFileInfoRecord), 0));
}

std::string RunOnce(const std::string& program, bool hold, std::unique_ptr<ChildProcess>* keep) {
    auto child = std::make_unique<ChildProcess>(program, std::vector<std::string>{"--open", TestingLibrary, hold ? "--hold" : ""});
    std::string line;
    child->ReadLine(&line, std::chrono::seconds(60));
    if (hold)
        *keep = std::move(child);
    else
        child->Wait();
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--open")
        return Open(argv[2], argc >= 4 && std::string(argv[3]) == "--hold");

    const int rounds = argc >= 2 ? std::atoi(argv[1]) : 5;
    TempFolder app;
    const std::string program = (app.Path() / "dataset_measure").string();
    fs::copy_file("/proc/self/exe", program);
    fs::permissions(program, fs::perms::owner_all);

    // The library alone: no data set, no region.
    fs::create_directories(app.Path() / "TelCodeData");
    std::cout << "role open_ms private_kb\n";
    std::cout << "no data set: " << RunOnce(program, false, nullptr) << '\n';

    std::error_code ignored;
    fs::remove_all(UpdateFolder, ignored);
    WriteFullDataSet(app.Path() / "TelCodeData", UpdateFolder);
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<ChildProcess> creator;
        std::cout << "first process: " << RunOnce(program, true, &creator) << '\n';
        for (int i = 0; i < 3; ++i) std::cout << "next process:  " << RunOnce(program, false, nullptr) << '\n';
        creator->CloseInput();
        creator->Wait();
    }
    fs::remove_all(UpdateFolder, ignored);
    RemoveSections();
    return 0;
}
