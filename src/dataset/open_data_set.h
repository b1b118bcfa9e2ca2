// Opening the shared data set when the library is loaded into a process:
// creating and loading the shared region, or attaching to the one another
// process built from the same data.
//
// The rooms of the tree, each using only those to its left; this is dataset,
// which loads the region in the record layouts of query/table_records.h:
//   platform (reading half) <- query + dataset <- libwhereabouts
//     (one core: dataset loads the records query reads; query's
//     entry takes the answering query object from dataset)
//   details: over the core (libwhereabouts_details)
//   platform (writing half) <- datakit (and the record layouts) <- tools
//   tools: over details, datakit and the core
#pragma once

#include <cstdint>

#include "dataset/data_fingerprint.h"

namespace whereabouts {

// The names of the shared region and of the update flag (section_names.cpp;
// a test library gives its own).
extern const char16_t* const MapDataSectionName;
extern const char16_t* const UpdFlagSectionName;

// The longest that one opening waits in all: for locks, for another
// process's load, for busy files. Each wait takes only what is left of it.
constexpr int RegionWaitMilliseconds = 5000;

// How often a region whose creator died in its load is replaced by a new
// one before the process settles for a private region.
constexpr int MaxRegionReplacements = 3;

// How often a reading of the folders is begun anew when a folder changed
// while its files were opened, or lost a file it listed (data_reading.h). A
// folder that changes every time leaves the process without a region rather
// than with one of two folders' files, and it tries again later.
constexpr int MaxFolderReadings = 3;

// The region of a data set that differs from the one under
// MapDataSectionName is shared under MapDataSectionName, '.' and the data's
// fingerprint in 32 hex digits (FingerprintText), e.g.
// "WhereaboutsMapData.0123456789abcdef0123456789abcdef".
constexpr char16_t DataSetSectionSeparator = u'.';

// Reads both data folders once, then uses the region of that data: the one
// under MapDataSectionName when it holds this data or nobody holds it, else
// the one under the data set's own name. A region is used only once its
// creator completed it with the fingerprint of this process's data (the
// layout version and the content of every table a load would read), and a
// creator publishes the fingerprint of the bytes it did read. A name
// that cannot be used safely leaves the process a private region of its
// own, and a region whose creator died while loading it is replaced by a
// new shared one. 1 when the process holds a region. One that has none, or
// one without a table its folders list, tries again on a later call
// (data_set_retry.h).
int OpenDataSet();

// The opening itself, on OpeningQueryObject(), which holds no region yet:
// every wait takes from the one bound of waitMilliseconds. *complete tells
// whether the data set holds every table its folders list (data_reading.h).
int OpenDataSetWithin(int waitMilliseconds, bool* complete);

// Writes 0 into the update flag, waiting for its locks at most
// waitMilliseconds. A flag section that this call created is held until the
// process ends.
void ResetUpdateFlag(int waitMilliseconds = RegionWaitMilliseconds);

// Sets the seven table starts in an attached view from the planned sizes of
// the query object, testing the base copy of each fixed table as it goes.
// 1 when every table start is set and inside the view.
int AttachTableRegion();

// What the opening left this process with.
enum class DataSetRole { NoRegion, Creator, Attached, Private };
DataSetRole CurrentDataSetRole();

// ---- Identity of this process's data (for diagnosis) ---------------------
//
// What the opening found out, for a command that reports on the data set
// (whereabouts --data-status). Filled by OpenDataSet; before it has run,
// Fingerprinted is false and the rest is empty.

// What the region under MapDataSectionName held when this process looked.
enum class PrimaryRegion {
    NotSeen,    // the opening did not get as far as looking
    Absent,     // nobody held it: this process created it
    SameData,   // complete, with this process's fingerprint
    OtherData,  // complete or under load, with another fingerprint
    Unusable,   // failed, unfinished in time, unreadable, or its name unsafe
};

constexpr int SectionNameUnits = 192;

struct DataSetIdentity {
    bool Fingerprinted = false;  // the region in use has a fingerprint
    Fingerprint Data;            // that of the region in use
    bool UpdateInUse = false;    // the update folder gives a table to it
    // The update folder's information file names a base (MadeForBase); when
    // that is not Base, the update folder is set aside and not used at all.
    bool UpdateNamesBase = false;
    bool UpdateSetAside = false;
    Fingerprint UpdateMadeForBase;
    DataSetRole Role = DataSetRole::NoRegion;
    // The section of the region in use: empty for a private region or none.
    char16_t SectionName[SectionNameUnits] = {};
    bool OnPrimarySection = false;  // SectionName is MapDataSectionName
    // Attached without reading its files: the region's creator had recorded
    // their identities and vouched for them (file_identities.h).
    bool Vouched = false;
    PrimaryRegion Primary = PrimaryRegion::NotSeen;
};

const DataSetIdentity& CurrentDataSetIdentity();

// What the last opening reported, to be put back when a later opening is
// not taken up (data_set_retry.h).
struct DataSetReport {
    DataSetRole Role = DataSetRole::NoRegion;
    DataSetIdentity Identity;
};
DataSetReport CurrentDataSetReport();
void RestoreDataSetReport(const DataSetReport& report);

// The name of the section for a data set of fingerprint print: the primary
// name, DataSetSectionSeparator and the fingerprint's text. False when it
// does not fit in SectionNameUnits.
bool DataSetSectionName(const Fingerprint& print, char16_t (&name)[SectionNameUnits]);

}  // namespace whereabouts
