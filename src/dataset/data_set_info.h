// The information file of a data-set folder: a small UTF-8 text file of our
// own beside the tables, which the data tool writes and the library reads
// only for the binding of an update folder to its base. A folder without it
// is read as before, so folders made elsewhere keep working.
//
// Format: lines "key=value", LF-ended, keys in lowercase ASCII; unknown keys
// and malformed lines are ignored by every reader; a key that stands twice
// keeps its first value, except "from", which may repeat. Readers take a
// UTF-8 byte order mark, a CR before the LF, blanks around keys and values
// and keys in any case. The data tool writes at most InfoFileMaxBytes bytes,
// made-for-base first; readers take the first InfoFileMaxBytes bytes of a
// larger file.
//
// An update folder vouches for its base only through a binding that can be
// read: one whose information file is there but cannot be read (no regular
// file, larger than the limit without a binding in its first bytes), or
// whose binding is no fingerprint, is set aside like one made for another
// base. A folder without the file is used as it is.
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

#include "dataset/data_fingerprint.h"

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
// How many sources before the last MaxInfoSources were dropped.
inline constexpr char InfoKeyFromEarlier[] = "from-earlier";

// What the data tool writes: the last MaxInfoSources sources, each value at
// most MaxInfoValueBytes, so that the file stays within InfoFileMaxBytes.
inline constexpr std::size_t MaxInfoSources = 20;
inline constexpr std::size_t MaxInfoValueBytes = 500;

// One line of an information file, its key and value without the blanks
// around them; Key is null for a line without '='.
struct InfoLine {
    const char* Key = nullptr;
    std::size_t KeyBytes = 0;
    const char* Value = nullptr;
    std::size_t ValueBytes = 0;
};

// The line of text (size bytes) that begins at *at, which moves past it;
// false at the end. A byte order mark at the start of text is skipped.
inline bool NextInfoLine(const char* text, std::size_t size, std::size_t* at, InfoLine* line) {
    if (*at == 0 && size >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        *at = 3;
    if (*at >= size) return false;
    std::size_t end = *at;
    while (end < size && text[end] != '\n') ++end;
    const std::size_t start = *at;
    *at = end + 1;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t equals = start;
    while (equals < end && text[equals] != '=') ++equals;
    *line = InfoLine{};
    if (equals == end) return true;
    std::size_t keyStart = start, keyEnd = equals, valueStart = equals + 1, valueEnd = end;
    while (keyStart < keyEnd && blank(text[keyStart])) ++keyStart;
    while (keyEnd > keyStart && blank(text[keyEnd - 1])) --keyEnd;
    while (valueStart < valueEnd && blank(text[valueStart])) ++valueStart;
    while (valueEnd > valueStart && blank(text[valueEnd - 1])) --valueEnd;
    *line = InfoLine{text + keyStart, keyEnd - keyStart, text + valueStart, valueEnd - valueStart};
    return true;
}

// Whether the line's key is key (lowercase ASCII), in any case.
inline bool InfoKeyIs(const InfoLine& line, const char* key) {
    if (line.Key == nullptr) return false;
    std::size_t i = 0;
    for (; i < line.KeyBytes && key[i] != 0; ++i) {
        char c = line.Key[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != key[i]) return false;
    }
    return i == line.KeyBytes && key[i] == 0;
}

// What an information file says of the base its folder was made for.
enum class InfoBinding {
    None,        // no binding: the folder is used with any base
    Base,        // *base names it
    Unreadable,  // a binding that cannot be read: the folder vouches for no base
};

// The binding in the first bytes of an information file (at most
// InfoFileMaxBytes of it); whole tells whether they are all of it. The
// first made-for-base line counts.
inline InfoBinding ReadInfoBinding(const char* text, std::size_t size, bool whole,
                                   Fingerprint* base) {
    std::size_t at = 0;
    InfoLine line;
    while (NextInfoLine(text, size, &at, &line)) {
        if (!InfoKeyIs(line, InfoKeyMadeForBase)) continue;
        return ParseFingerprintText(line.Value, line.ValueBytes, base) ? InfoBinding::Base
                                                                       : InfoBinding::Unreadable;
    }
    // The rest of a larger file could hold a binding.
    return whole ? InfoBinding::None : InfoBinding::Unreadable;
}

}  // namespace whereabouts
