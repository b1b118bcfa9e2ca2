// Opening the shared data set when the library is loaded into a process.
#pragma once

namespace whereabouts {

// Plans the data set, then creates and loads the shared region or attaches
// to the one another process built. 1 when the process holds a region.
int OpenDataSet();

}  // namespace whereabouts
