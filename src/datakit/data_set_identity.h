// What identifies a data-set folder: the fingerprint of its tables, and its
// information file (DataSetInfo.txt), which names the base an update folder
// was made for and where the data came from.
#pragma once

#include <string>
#include <vector>

#include "datakit/data_set_tables.h"
#include "dataset/data_fingerprint.h"

namespace whereabouts::datakit {

// The fingerprint of the tables among files, by the convention that the
// library follows too: the fixed tables present, then the handset tables
// present (names HandSetCode_NN.dat) by ascending prefix. Other files, the
// information file among them, do not count.
Fingerprint FolderFingerprint(const DataSetFiles& files);
std::string FingerprintHex(const Fingerprint& fingerprint);

struct DataSetInfo {
    std::string MadeForBase;  // 32 hex digits, or empty
    // Why its binding cannot be read ("its made-for-base is no
    // fingerprint"), or empty: such a folder vouches for no base.
    std::string BindingProblem;
    std::string Source;
    std::string Date;                // YYYY-MM-DD
    std::vector<std::string> From;  // the files the data came from, the latest last
    std::size_t FromEarlier = 0;    // sources before those of From, no longer named
    bool Empty() const {
        return MadeForBase.empty() && BindingProblem.empty() && Source.empty() && Date.empty() && From.empty() &&
               FromEarlier == 0;
    }
};

// Reads the information file as the library does (data_set_info.h): a byte
// order mark, CRs, blanks around keys and values and keys in any case are
// taken; unknown keys and malformed lines are ignored; a repeated key keeps
// its first value (except "from"); of a larger file the first
// InfoFileMaxBytes bytes count.
DataSetInfo ParseDataSetInfo(const std::vector<std::uint8_t>& bytes);
// Writes it within the bounds that the library reads: made-for-base first,
// the last MaxInfoSources sources and the count of earlier ones, each value
// cut to MaxInfoValueBytes.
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

}  // namespace whereabouts::datakit
