// What identifies the data set in use, in one line (the command's --version).
#pragma once

#include <cstddef>

namespace whereabouts::details {

// Writes a one-line, NUL-terminated description of the data set in use into
// text: its tag when the data tool wrote one, then its handset tables, and
// the number of mobile blocks, area codes and calling codes, and a checksum
// of its tables; or that no data set could be opened (then false).
bool DescribeDataSet(char* text, std::size_t room);

// The lines that tell which data set answers, as `whereabouts --version`
// prints them after its first: "data set: " and DescribeDataSet's text,
// then "data from: " and "update data from: " where the base and update
// folders in use say where their data came from. Each line ends with LF;
// the whole is NUL-terminated and cut short (at a line) when it does not
// fit. False when no data set is open.
bool DescribeDataSetVersion(char* text, std::size_t room);

}  // namespace whereabouts::details
