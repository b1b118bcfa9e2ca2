// The section names of the test library in this run of a test program.
#pragma once

#include <string>

#include "support/testing_run.h"

namespace whereabouts::fixture {

inline std::u16string RunMapDataName() {
    return testing::RunSectionName(u"WhereaboutsMapData" WHEREABOUTS_TESTING_SECTION_SUFFIX);
}
inline std::u16string RunUpdFlagName() {
    return testing::RunSectionName(u"WhereaboutsUpdFlag" WHEREABOUTS_TESTING_SECTION_SUFFIX);
}

}  // namespace whereabouts::fixture

namespace whereabouts {

// In a program linked with run_settings.cpp, which opens data sets itself:
// the names its section settings point at.
extern const std::u16string MapDataName;
extern const std::u16string UpdFlagName;

}  // namespace whereabouts
