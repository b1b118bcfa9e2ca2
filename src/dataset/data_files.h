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
void FillBaseDataDirFromExecutable();

// The same for the executable folder given (a diagnosis of another host's).
void FillBaseDataDirFromFolder(const char16_t* folder);

// What the query object's construction runs. The Linux build then falls
// back to the data folder installed with the library when the executable
// has no TelCodeData beside it (installed_data_dir.h); libraryCode is an
// address in that library. FillBaseDataDir() takes this binary's own.
void FillBaseDataDirFor(const void* libraryCode);
void FillBaseDataDir();

// Whether a name of the data tool's moved-aside form stands beside the
// folder at path (folder_exchange.h): an exchange of that folder is under
// way, and a folder missing there now is soon back.
bool FolderInExchange(const char16_t* path);

// The update folder, ending with a separator. Fixed when the binary is
// built (update_data_dir.cpp); test programs give their own.
extern const char16_t* const UpdateDataDir;

// Addresses a data file: 0 to 6 the base copy of a table, the same plus
// UpdateIndexOffset its update copy. Handset files (1, 101) are addressed by
// name instead.
enum DataFileIndex : int {
    AllFileInfoFile = 0,
    HandSetCodeFile = 1,
    CityCodeFile = 2,
    CountryCodeFile = 3,
    ProvinceAndCityFile = 4,
    CountryNameFile = 5,
    CompanyAndCardFile = 6,
};
constexpr int UpdateIndexOffset = 100;
constexpr int DataFileNameCount = 7;

extern const char16_t* const DataFileNames[DataFileNameCount];
extern const char16_t DataFileExtension[];  // ".dat"
extern const char16_t HandSetNameStart[];   // "HandSetCode_"

// Joins up to three texts ("%s%s%s") into path, which holds
// platform::MaxPathUnits units. 0, with path empty, when the first part is
// empty or the whole would not fit: such a path is never cut.
int ComposePath(char16_t* path, const char16_t* first, const char16_t* second,
                const char16_t* third = u"");

// The path of a DataFileIndex (folder, name, ".dat"). 0 for an index that
// names no table or a path that does not fit.
int DataFilePath(int index, char16_t* path);

// "HandSetCode_%s" with prefix in decimal, without ".dat": 13 gives
// HandSetCode_13, 5 gives HandSetCode_5. name holds platform::MaxPathUnits.
void HandSetFileName(std::int32_t prefix, char16_t* name);

// The path of the handset file of prefix in folder.
int HandSetFilePath(const char16_t* folder, std::int32_t prefix, char16_t* path);

// Size of the file at path: 1 with its size, or 0 with size 0 when it does
// not open or cannot be sized. The contents are not read.
int FileSizeByPath(const char16_t* path, std::uint32_t* size);

// DataFileSize(index, size): FileSizeByPath on the path of index.
int DataFileSize(int index, std::uint32_t* size);

// Reads the whole file at path into buffer, which takes room bytes. 1 with
// *size the file's size when every byte was read. A file that does not open,
// cannot be sized, is larger than room or fails its read gives 0 and leaves
// *size as it was; nothing is ever written beyond room.
int ReadWholeFile(const char16_t* path, std::uint32_t* size, void* buffer, std::uint32_t room);

// ReadWholeFile on the path of a DataFileIndex.
int ReadDataFile(int index, std::uint32_t* size, void* buffer, std::uint32_t room);

}  // namespace whereabouts
