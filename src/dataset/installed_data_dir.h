// The data folder installed with the library (Linux build): where a host
// whose executable has no TelCodeData folder beside it gets its data set.
#pragma once

namespace whereabouts {

// From the folder of the installed library to the folder that holds the
// installed TelCodeData, ending with a separator ("../share/whereabouts/"
// for the usual layout). Fixed when the library is built.
extern const char16_t* const LibraryToDataDir;

// The folder that relative (a path of '/'-separated parts, which may begin
// with "../" parts) names from the folder from (absolute, without a
// trailing separator), into folder (platform::MaxPathUnits units): one
// folder of from cut off for each leading "../". False, with folder empty,
// when the text would not fit.
bool FolderByRelativePath(const char16_t* from, const char16_t* relative, char16_t* folder);

// The installed data folder of the library folder libraryFolder (absolute,
// without a trailing separator): that folder, LibraryToDataDir,
// "TelCodeData" and a separator, into folder (platform::MaxPathUnits
// units). False, with folder empty, when the text would not fit.
bool InstalledDataDirOf(const char16_t* libraryFolder, char16_t* folder);

// The same for the binary that holds the code at libraryCode; false also
// when the binary's folder cannot be had.
bool InstalledDataDir(const void* libraryCode, char16_t* folder);

// When BaseDataDir names no existing folder, replaces it by the installed
// data folder of libraryFolder (true then). A folder beside the
// executable, when it exists or the data tool is exchanging it, always wins.
bool UseInstalledDataDirWhenMissing(const char16_t* libraryFolder);

}  // namespace whereabouts
