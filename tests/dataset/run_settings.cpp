// The settings of a test program that opens data sets itself: the test
// library's update folder and this run's section names of that library, so
// that it shares regions with the hosts it starts.
#include "dataset/data_files.h"
#include "dataset/open_data_set.h"
#include "run_section_names.h"

namespace whereabouts {

const std::u16string MapDataName = fixture::RunMapDataName();
const std::u16string UpdFlagName = fixture::RunUpdFlagName();
const char16_t* const DefaultUpdateDataDir = u"" WHEREABOUTS_TESTING_UPDATE_DIR;
const char16_t* const MapDataSectionName = MapDataName.c_str();
const char16_t* const UpdFlagSectionName = UpdFlagName.c_str();

}  // namespace whereabouts
