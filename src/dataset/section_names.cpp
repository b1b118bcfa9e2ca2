// The names of the two shared sections. Linked behind the core, so that a
// test library can give its own names and never meet a real region.
#include "dataset/open_data_set.h"

namespace whereabouts {

const char16_t* const MapDataSectionName = u"WhereaboutsMapData";
const char16_t* const UpdFlagSectionName = u"WhereaboutsUpdFlag";

}  // namespace whereabouts
