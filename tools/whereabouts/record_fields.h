// Fields of a CSV or TSV record (one input line), for looking up the number
// one field holds and appending the answer to the record.
#pragma once

#include <cstddef>

#include "output_buffer.h"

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

// Appends delimiter and value, quoted when value holds the delimiter, a
// double quote, CR or LF (a quote inside is doubled).
void AppendField(OutputBuffer& out, char delimiter, const char* value, std::size_t n);

}  // namespace whereabouts::command
