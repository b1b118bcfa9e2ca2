// What the test library fixes for itself: an update folder inside the build
// tree, section names of its own (so that tests never meet a region of the
// real library), a loader step hook that tests can slow down, and a report
// of the role the opening left.
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

const char16_t* const UpdateDataDir = u"" WHEREABOUTS_TESTING_UPDATE_DIR;
const char16_t* const MapDataSectionName = u"WhereaboutsMapData" WHEREABOUTS_TESTING_SECTION_SUFFIX;
const char16_t* const UpdFlagSectionName = u"WhereaboutsUpdFlag" WHEREABOUTS_TESTING_SECTION_SUFFIX;

// WHEREABOUTS_TESTING_LOAD_MARK: a file created when the first table is in
// place. WHEREABOUTS_TESTING_LOAD_STEP_MS: a pause after every table.
void LoadStepHook() {
    if (const char* mark = std::getenv("WHEREABOUTS_TESTING_LOAD_MARK")) {
        if (std::FILE* f = std::fopen(mark, "ab")) std::fclose(f);
    }
    if (const char* step = std::getenv("WHEREABOUTS_TESTING_LOAD_STEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(step)));
}

}  // namespace whereabouts

// 0 no region, 1 creator, 2 attached, 3 private region.
#ifdef _WIN32
extern "C" __declspec(dllexport) int WhereaboutsTestingRole() {
#else
extern "C" __attribute__((visibility("default"))) int WhereaboutsTestingRole() {
#endif
    return static_cast<int>(whereabouts::CurrentDataSetRole());
}
