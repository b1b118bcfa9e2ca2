// What identifies a data-set folder: the fingerprint of its tables, and its
// information file (DataSetInfo.txt), which names the base an update folder
// was made for and where the data came from.
#pragma once

#include <string>
#include <vector>

#include "data_set_tables.h"
#include "dataset/data_fingerprint.h"

namespace whereabouts::datatool {

// The fingerprint of the tables among files, by the convention that the
// library follows too: the fixed tables present, then the handset tables
// present (names HandSetCode_NN.dat) by ascending prefix. Other files, the
// information file among them, do not count.
Fingerprint FolderFingerprint(const DataSetFiles& files);
std::string FingerprintHex(const Fingerprint& fingerprint);

struct DataSetInfo {
    std::string MadeForBase;  // 32 hex digits, or empty
    std::string Source;
    std::string Date;                // YYYY-MM-DD
    std::vector<std::string> From;  // the files the data came from
    bool Empty() const { return MadeForBase.empty() && Source.empty() && Date.empty() && From.empty(); }
};

// Reads the information file as the library does: unknown keys and
// malformed lines are ignored, a repeated key keeps its first value (except
// "from"), and a file larger than InfoFileMaxBytes counts as absent.
DataSetInfo ParseDataSetInfo(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> FormatDataSetInfo(const DataSetInfo& info);

// The information of a folder's files (empty when it has none).
DataSetInfo InfoOf(const DataSetFiles& files);

// Provenance in one line: "from libphonenumber 8.12.57, made 2026-12-18",
// "from phone.dat (phone.dat version 2312) and more.csv, made 2026-12-18";
// empty when nothing is known.
std::string ProvenanceText(const DataSetInfo& info);

// Today's date (UTC) as YYYY-MM-DD, or that of SOURCE_DATE_EPOCH when set,
// so that builds can be made reproducible.
std::string TodayText();

}  // namespace whereabouts::datatool
