// Verifies a binary data set as the library reads it: whole records, sorted
// tables with unique keys, indexes that name entries, names that end in their
// fields, and the limits of the region layout.
#pragma once

#include "datakit/data_set_tables.h"
#include "datakit/diagnostics.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "datakit/data_set_identity.h"

namespace whereabouts::datakit {

// Each problem is an error "FILE: record N: message" (records and entries
// counted from 0) or "FILE: message"; conditions that the library survives
// but that cut answers short are warnings. True when there is no error.
bool CheckDataSet(const DataSetFiles& files, Diagnostics& report);

// The data set as the library reads it from a base folder and an update
// folder: a fixed table's update copy, when not empty, replaces the base
// copy; every update handset file is merged as the library merges it (its
// whole records by key, a later record replacing an earlier one, keys
// outside 0 to 99999 dropped), into the base table of its prefix or into a
// table of its own; and of more than 20 handset tables only those that the
// library's directory takes remain. An update folder may hold any of the
// files, or none. Errors name their folder (baseName or updateName): a fixed
// table that only the update folder holds (processes that attach need the
// base copy), an update handset file of broken records or bad keys, tables
// that the directory leaves out.
struct CombinedDataSet {
    DataSetFiles Files;
    // How messages name each file of Files: "BASE/CityCode.dat",
    // "UPD/CityCode.dat" or "BASE/HandSetCode_13.dat merged with
    // UPD/HandSetCode_13.dat".
    std::map<std::string, std::string> Labels;
};
CombinedDataSet CombineWithUpdate(const DataSetFiles& base, const DataSetFiles& update, const std::string& baseName,
                                  const std::string& updateName, Diagnostics& report);

// Which answers a finding costs, as bits.
enum LostAnswers : unsigned {
    LostNone = 0,
    LostMobile = 1,
    LostLandline = 2,
    LostInternational = 4,
    LostAll = LostMobile | LostLandline | LostInternational,
};

// The answers that a problem ("FILE: message", FILE with or without its
// folder) costs.
unsigned LostOf(const std::string& message);

struct CheckFinding {
    bool Problem = true;  // false: a warning
    unsigned Lost = LostNone;
    std::string Text;  // as printed: "FOLDER/FILE: record N: message"
};

// The check of a folder, alone or with an update folder, in a form that
// other programs can use (the command's data status runs it too).
struct DataSetCheck {
    std::vector<CheckFinding> Findings;  // in the order printed: problems, then warnings
    bool Readable = true;                // false: a folder could not be read (the finding says why)
    // With an update folder made for another base, or one that vouches for
    // no base (its binding cannot be read), the library uses the base alone,
    // and so does the check; UpdateIgnored says so in one line.
    bool UpdateIgnored = false;
    std::string Fingerprint;  // of the base folder's tables
    DataSetInfo BaseInfo, UpdateInfo;
    std::string Summary;  // the last line: "DIR: no problems", "DIR with UPD: 2 problem(s)"

    int Problems() const;
    unsigned Lost() const;  // the bits of every problem
};

// Reads folder (and updateFolder, unless empty) and checks them as the
// library would load them.
DataSetCheck CheckDataFolders(const std::string& folder, const std::string& updateFolder);

// The same on files already read (a program that reads them by rules of
// its own): the base folder's, and the update folder's unless null; folder
// and updateFolder name them in messages. updateInfoProblem, when not
// empty, says why the update folder's information file, which is there,
// could not be read: the library then uses the base alone, as it does with
// an update folder whose binding cannot be read.
DataSetCheck CheckDataFiles(const DataSetFiles& files, const DataSetFiles* updateFiles, const std::string& folder,
                            const std::string& updateFolder, const std::string& updateInfoProblem = "");

// Prints the findings, the provenance of the folders and the summary line.
void PrintDataSetCheck(const DataSetCheck& check, std::ostream& out, const std::string& folder,
                       const std::string& updateFolder);

}  // namespace whereabouts::datakit
