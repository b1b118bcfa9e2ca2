// The error that a host without a data set reports: the folders the library
// tried and where each came from, and where to learn more.
#pragma once

#include <cstddef>

namespace whereabouts::details {

// Writes the NUL-terminated message into text (room bytes; a message that
// does not fit is cut, at a character) and gives its length.
std::size_t DescribeMissingDataSet(char* text, std::size_t room);

}  // namespace whereabouts::details
