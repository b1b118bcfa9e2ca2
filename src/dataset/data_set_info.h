// The information file of a data-set folder: a small UTF-8 text file of our
// own beside the tables, which the data tool writes and the library reads
// only for the binding of an update folder to its base. A folder without it
// is read as before, so folders made elsewhere keep working.
//
// Format: lines "key=value", LF-ended (a CR before the LF is ignored), keys
// in lowercase ASCII; unknown keys and malformed lines are ignored by every
// reader; a key that stands twice keeps its first value, except "from",
// which may repeat. At most InfoFileMaxBytes bytes; a larger file is
// ignored as a whole.
//
// Keys:
//   made-for-base  (update folders) the fingerprint of the base folder the
//                  update was made against, as FingerprintText writes it
//   source         where the data came from, e.g. "libphonenumber 8.12.57"
//   date           when the folder was made, YYYY-MM-DD
//   from           (repeatable) a file the data came from, with its version
//                  where it has one, e.g. "phone.dat 2312"
#pragma once

#include <cstddef>

namespace whereabouts {

// The file's name in a data-set folder (no ".dat": the library lists only
// .dat names as tables).
inline constexpr char16_t DataSetInfoFileName[] = u"DataSetInfo.txt";
inline constexpr char DataSetInfoFileNameUtf8[] = "DataSetInfo.txt";

inline constexpr std::size_t InfoFileMaxBytes = 16 * 1024;

inline constexpr char InfoKeyMadeForBase[] = "made-for-base";
inline constexpr char InfoKeySource[] = "source";
inline constexpr char InfoKeyDate[] = "date";
inline constexpr char InfoKeyFrom[] = "from";

}  // namespace whereabouts
