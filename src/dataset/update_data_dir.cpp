// The update folder of this binary, fixed when it is built. Linked behind
// the core, so that a program that defines DefaultUpdateDataDir itself (a
// test) keeps its own.
#include "dataset/data_files.h"

#ifndef WHEREABOUTS_UPDATE_DATA_DIR
#error "WHEREABOUTS_UPDATE_DATA_DIR must name the update folder"
#endif

namespace whereabouts {

const char16_t* const DefaultUpdateDataDir = u"" WHEREABOUTS_UPDATE_DATA_DIR;

}  // namespace whereabouts
