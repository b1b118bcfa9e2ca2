// Opening the shared data set when the library is loaded into a process:
// creating and loading the shared region, or attaching to the one another
// process built.
#pragma once

namespace whereabouts {

// The names of the shared region and of the update flag (section_names.cpp;
// a test library gives its own).
extern const char16_t* const MapDataSectionName;
extern const char16_t* const UpdFlagSectionName;

// How long an attaching process waits for the creator to finish its load.
constexpr int RegionWaitMilliseconds = 5000;

// How often a region whose creator died in its load is replaced by a new
// one before the process settles for a private region.
constexpr int MaxRegionReplacements = 3;

// Plans the data set, then creates and loads the shared region, or attaches
// to the one another process completed. A region that another process
// failed, did not complete in time or laid out unreadably is left alone,
// and so is a name that cannot be used safely: the process then loads a
// private region of its own. A region whose creator died while loading it is
// replaced by a new shared one. 1 when the process holds a region.
int OpenDataSet();

// Writes 0 into the update flag. A flag section that this call created is
// held until the process ends.
void ResetUpdateFlag();

// Sets the seven table starts in an attached view from the planned sizes of
// the query object, testing the base copy of each fixed table as it goes.
// 1 when every table start is set and inside the view.
int AttachTableRegion();

// What the opening left this process with.
enum class DataSetRole { NoRegion, Creator, Attached, Private };
DataSetRole CurrentDataSetRole();

}  // namespace whereabouts
