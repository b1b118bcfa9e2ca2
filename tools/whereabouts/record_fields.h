// Fields of a CSV or TSV record (one input line), for looking up the number
// one field holds and appending the answer to the record.
#pragma once

#include <cstddef>

namespace whereabouts::command {

// Copies field `field` (1 for the first) of the n bytes of line into out,
// which has room for n bytes, and returns its length; 0 when the line has
// fewer fields. Fields are split at delimiter. A field that begins with a
// double quote is quoted: it runs to the next lone quote, a doubled quote
// inside it stands for one quote, and delimiters inside it do not split;
// the quotes are not part of the value. Bytes after the closing quote, up
// to the next delimiter, are kept as they are. A quote that is never closed
// runs to the end of the line.
std::size_t CopyField(const char* line, std::size_t n, int field, char delimiter, char* out);

}  // namespace whereabouts::command
