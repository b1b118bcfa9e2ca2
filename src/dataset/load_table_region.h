// Loading every table into the region that this process has just created.
#pragma once

namespace whereabouts {

// Reads the handset tables (each merged with its update file) and the six
// fixed tables into the region at ViewBase, places them by the planned
// sizes and writes the two counts of AllFileInfo. ViewBase must be a
// writable, zero-filled view of at least TableRegionBytes(). Sets the seven
// table starts and the loaded Size of every directory entry. 1 when every
// table is in place, 0 when the load failed.
int LoadTableRegion();

// The same on the active data reading (data_reading.h).
int LoadTableRegionFromReading();

// Called after each table the loader has placed; does nothing in the
// library itself (a test library may slow the load with it).
void LoadStepHook();

}  // namespace whereabouts
