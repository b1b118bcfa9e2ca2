// Splitting a source file into its data lines and fields, and the checks
// that every field of a source shares: names and digit strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "datakit/diagnostics.h"

namespace whereabouts::datakit {

// One source file: the name used in messages and its whole text.
struct SourceFile {
    std::string Name;
    std::string Text;
};

// A data line: its number in the file (from 1) and its TAB-separated fields,
// still in UTF-8 (the line is known to be valid UTF-8).
struct SourceLine {
    int Number;
    std::vector<std::string> Fields;
};

// The data lines of a file: comments ('#' as first non-blank character) and
// blank lines are skipped, a CR before the LF and a leading byte-order mark
// are dropped. A line that is not valid UTF-8 is reported and skipped.
std::vector<SourceLine> SplitSourceLines(const SourceFile& file, Diagnostics& diagnostics);

// Checks a name field and converts it to UTF-16. label names the field in
// messages ("province"); units is the width of its field. False, reported,
// when the name is empty (unless allowEmpty), holds a control character,
// begins or ends with a blank, or is longer than its field.
bool ParseName(const std::string& field, const char* label, int units, bool allowEmpty,
               const SourceFile& file, int line, Diagnostics& diagnostics, std::u16string& name);

bool AllDigits(std::string_view text);

// Quotes a field for a message.
std::string Quoted(std::string_view text);

}  // namespace whereabouts::datakit
