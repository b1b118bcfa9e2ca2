// What the test library fixes for itself: an update folder inside the build
// tree, section names of its own (so that tests never meet a region of the
// real library), a loader step hook that tests can slow down, and a report
// of the role the opening left.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "dataset/data_files.h"
#include "dataset/load_table_region.h"
#include "dataset/open_data_set.h"

#ifndef WHEREABOUTS_TESTING_UPDATE_DIR
#error "WHEREABOUTS_TESTING_UPDATE_DIR must name the test update folder"
#endif
#ifndef WHEREABOUTS_TESTING_SECTION_SUFFIX
#error "WHEREABOUTS_TESTING_SECTION_SUFFIX must be given"
#endif

namespace whereabouts {

const char16_t* const DefaultUpdateDataDir = u"" WHEREABOUTS_TESTING_UPDATE_DIR;

namespace {

// The section names: this build tree's, followed by "_" and the run that
// WHEREABOUTS_TESTING_RUN names, if any, so that runs never meet.
char16_t MapDataName[256];
char16_t UpdFlagName[256];

void ComposeName(char16_t* out, std::size_t room, const char16_t* base, const char* run) {
    std::size_t at = 0;
    for (; base[at] != 0 && at + 1 < room; ++at) out[at] = base[at];
    if (run != nullptr && *run != 0 && at + 1 < room) {
        out[at++] = u'_';
        for (; *run != 0 && at + 1 < room; ++run) out[at++] = static_cast<unsigned char>(*run);
    }
    out[at] = 0;
}

// Before the library's entry opens the data set.
__attribute__((constructor(102))) void ComposeSectionNames() {
    const char* run = std::getenv("WHEREABOUTS_TESTING_RUN");
    ComposeName(MapDataName, std::size(MapDataName),
                u"WhereaboutsMapData" WHEREABOUTS_TESTING_SECTION_SUFFIX, run);
    ComposeName(UpdFlagName, std::size(UpdFlagName),
                u"WhereaboutsUpdFlag" WHEREABOUTS_TESTING_SECTION_SUFFIX, run);
}

}  // namespace

const char16_t* const MapDataSectionName = MapDataName;
const char16_t* const UpdFlagSectionName = UpdFlagName;

// WHEREABOUTS_TESTING_LOAD_MARK: a file created when the first table is in
// place. WHEREABOUTS_TESTING_LOAD_STEP_MS: a pause after every table.
// WHEREABOUTS_TESTING_LOAD_SIGNAL "STEP:SIGNAL": the loader sends itself
// SIGNAL (e.g. 9 to die, 19 to stop) after table STEP, counted from 1.
// WHEREABOUTS_TESTING_LOAD_EDIT "STEP:OFFSET:PATH": after table STEP, the
// byte at OFFSET of the file PATH is changed in place, as an editor or a
// cp over the file would change it while the load runs.
void LoadStepHook() {
    static int step = 0;
    ++step;
    if (const char* edit = std::getenv("WHEREABOUTS_TESTING_LOAD_EDIT")) {
        int at = 0, offset = 0, used = 0;
        if (std::sscanf(edit, "%d:%d:%n", &at, &offset, &used) == 2 && used > 0 && at == step) {
            // C stdio rather than a stream: streams would link the C++
            // runtime's locale machinery into the library, and its start-up
            // with it, which the real library has not.
            if (std::FILE* file = std::fopen(edit + used, "r+b")) {
                int byte = EOF;
                if (std::fseek(file, offset, SEEK_SET) == 0) byte = std::fgetc(file);
                if (byte != EOF && std::fseek(file, offset, SEEK_SET) == 0) std::fputc(byte ^ 1, file);
                std::fclose(file);
            }
        }
    }
    if (const char* mark = std::getenv("WHEREABOUTS_TESTING_LOAD_MARK")) {
        if (std::FILE* f = std::fopen(mark, "ab")) std::fclose(f);
    }
    if (const char* pause = std::getenv("WHEREABOUTS_TESTING_LOAD_STEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pause)));
    if (const char* signal = std::getenv("WHEREABOUTS_TESTING_LOAD_SIGNAL")) {
        int at = 0, number = 0;
        if (std::sscanf(signal, "%d:%d", &at, &number) == 2 && at == step) ::raise(number);
    }
}

}  // namespace whereabouts

#ifdef _WIN32
#define WHEREABOUTS_TESTING_EXPORT extern "C" __declspec(dllexport)
#else
#define WHEREABOUTS_TESTING_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// 0 no region, 1 creator, 2 attached, 3 private region.
WHEREABOUTS_TESTING_EXPORT int WhereaboutsTestingRole() {
    return static_cast<int>(whereabouts::CurrentDataSetRole());
}

// 1 when the region in use is the one under the data set's own name rather
// than the primary name.
WHEREABOUTS_TESTING_EXPORT int WhereaboutsTestingOwnSection() {
    const whereabouts::DataSetIdentity& identity = whereabouts::CurrentDataSetIdentity();
    return identity.SectionName[0] != 0 && !identity.OnPrimarySection ? 1 : 0;
}

// 1 when the opening attached without reading the data files, as the
// identities its region recorded vouched for them.
WHEREABOUTS_TESTING_EXPORT int WhereaboutsTestingVouched() {
    return whereabouts::CurrentDataSetIdentity().Vouched ? 1 : 0;
}
