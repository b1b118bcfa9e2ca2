// What identifies the data set in use, in one line (the command's --version).
#pragma once

#include <cstddef>

namespace whereabouts::details {

// Writes a one-line, NUL-terminated description of the data set in use into
// text: its tag when the data tool wrote one, then its handset tables, and
// the number of mobile blocks, area codes and calling codes, and a checksum
// of its tables; or that no data set could be opened (then false).
bool DescribeDataSet(char* text, std::size_t room);

}  // namespace whereabouts::details
