// The data files and their two folders: names, paths, and opening, sizing
// and reading a file whole.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace whereabouts {

// The base folder: the executable's folder followed by "TelCodeData" and a
// separator, or the folder that the Linux build takes instead (below).
// Filled once, when the query object is constructed.
extern char16_t BaseDataDir[platform::MaxPathUnits];

// The update folder in use, ending with a separator: DefaultUpdateDataDir,
// or the folder that the Linux build takes instead. Filled with BaseDataDir.
extern char16_t UpdateDataDir[platform::MaxPathUnits];

// The update folder fixed when the binary is built (update_data_dir.cpp);
// test programs give their own.
extern const char16_t* const DefaultUpdateDataDir;

// Where each folder in use came from, for the reports that name it.
enum class DataDirOrigin {
    None,         // not filled
    BesideHost,   // TelCodeData beside the executable
    Installed,    // the data folder installed with the library (Linux)
    Environment,  // WHEREABOUTS_DATA_DIR or WHEREABOUTS_UPDATE_DIR (Linux)
    HostSetting,  // named by the host program (the PostgreSQL settings)
    BuiltIn,      // DefaultUpdateDataDir
};
extern DataDirOrigin BaseDataDirOrigin;
extern DataDirOrigin UpdateDataDirOrigin;

// How reports name an origin: "beside the host", "installed with the
// library", "from WHEREABOUTS_DATA_DIR" (update: "from
// WHEREABOUTS_UPDATE_DIR"), "set by the host program" or "default".
const char* DataDirOriginText(DataDirOrigin origin, bool update);

// Fills BaseDataDir from the executable's folder. Left empty when the folder
// cannot be had or the text would not fit; every path from it then fails.
void FillBaseDataDirFromExecutable();

// The same for the executable folder given (a diagnosis of another host's).
void FillBaseDataDirFromFolder(const char16_t* folder);

// What the query object's construction runs: fills both folders and their
// origins. The Linux build takes WHEREABOUTS_DATA_DIR and
// WHEREABOUTS_UPDATE_DIR from the environment when they are set
// (environment_data_dirs.h), and otherwise falls back to the data folder
// installed with the library when the executable has no TelCodeData beside
// it (installed_data_dir.h); libraryCode is an address in that library.
// FillDataDirs() takes this binary's own. hostFolder, when given, stands for
// the executable's folder (a diagnosis of another host's).
void FillDataDirsFor(const void* libraryCode, const char16_t* hostFolder = nullptr);
void FillDataDirs();

// The same for a library that lies in libraryFolder (absolute, without a
// trailing separator; null when there is none): a program that does not
// load the library names the folder it is installed in.
void FillDataDirsIn(const char16_t* libraryFolder, const char16_t* hostFolder = nullptr);

// Sets both folders as a host program names them (its own settings, which
// override every other choice); a separator is added where a folder lacks
// one. A folder that does not fit is left empty, so that no path is made
// from it. Run it before the data set is opened.
void UseDataDirs(const char16_t* base, const char16_t* update);

// Copies folder into dir (platform::MaxPathUnits units) with a separator at
// its end. False, with dir empty, for an empty folder or one that does not
// fit.
bool SetDataDir(char16_t* dir, const char16_t* folder);

// Whether a name of the data tool's moved-aside form stands beside the
// folder at path (folder_exchange.h): an exchange of that folder is under
// way, and a folder missing there now is soon back.
bool FolderInExchange(const char16_t* path);

// Addresses a data file: 0 to 6 the base copy of a table, the same plus
// UpdateIndexOffset its update copy. Handset files (1, 101) are addressed by
// name instead. 7 to 12 are the optional tables, which a data set may lack
// (optional_tables.h).
enum DataFileIndex : int {
    AllFileInfoFile = 0,
    HandSetCodeFile = 1,
    CityCodeFile = 2,
    CountryCodeFile = 3,
    ProvinceAndCityFile = 4,
    CountryNameFile = 5,
    CompanyAndCardFile = 6,
    ProvinceAndCityEnFile = 7,
    CarrierNameEnFile = 8,
    CountryNameEnFile = 9,
    TimeZoneCodeFile = 10,
    TimeZoneNameFile = 11,
    NumberKindFile = 12,
};
constexpr int UpdateIndexOffset = 100;
constexpr int FirstOptionalFile = ProvinceAndCityEnFile;
constexpr int OptionalFileCount = 6;
constexpr int DataFileNameCount = 13;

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
