// The update folder of the benchmarks and of the differential test: one in
// the build tree that stays empty, so that they measure the bundled data set
// alone whatever update files the machine holds.
#include "dataset/data_files.h"

namespace whereabouts {

const char16_t* const DefaultUpdateDataDir = u"" WHEREABOUTS_BENCH_UPDATE_DIR;

}  // namespace whereabouts
