// The data folder installed with the library (Linux build): where a host
// whose executable has no TelCodeData folder beside it gets its data set.
#pragma once

namespace whereabouts {

// From the folder of the installed library to the folder that holds the
// installed TelCodeData, ending with a separator ("../share/whereabouts/"
// for the usual layout). Fixed when the library is built.
extern const char16_t* const LibraryToDataDir;

// The installed data folder of the binary that holds the code at
// libraryCode: its folder, LibraryToDataDir, "TelCodeData" and a separator,
// into folder (platform::MaxPathUnits units). False, with folder empty,
// when the binary's folder cannot be had or the text would not fit.
bool InstalledDataDir(const void* libraryCode, char16_t* folder);

// When BaseDataDir names no existing folder, replaces it by the installed
// data folder of the binary that holds libraryCode. A folder beside the
// executable, when it exists or the data tool is exchanging it, always wins.
void UseInstalledDataDirWhenMissing(const void* libraryCode);

}  // namespace whereabouts
