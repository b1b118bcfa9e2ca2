#include "dataset/open_data_set.h"

namespace whereabouts {

// Placeholder until the data set loader lands: no region.
int OpenDataSet() { return 0; }

}  // namespace whereabouts
