// The data files and their two folders: names, paths, and opening, sizing
// and reading a file whole.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace whereabouts {

// The base folder: the executable's folder followed by "TelCodeData" and a
// separator. Filled once, when the query object is constructed.
extern char16_t BaseDataDir[platform::MaxPathUnits];

// Fills BaseDataDir from the executable's folder. Left empty when the folder
// cannot be had or the text would not fit; every path from it then fails.
void FillBaseDataDir();

}  // namespace whereabouts
