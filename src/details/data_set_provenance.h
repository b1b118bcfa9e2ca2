// Where the data of a folder came from, as the information file beside its
// tables (DataSetInfo.txt) says.
#pragma once

#include <cstddef>

namespace whereabouts::details {

// "libphonenumber 8.12.57 (...), made 2026-12-18" into text (room bytes,
// NUL-terminated): the source, the files it came from and the date. Empty
// when the folder has no information file, or one that names no source.
void DescribeProvenance(const char16_t* folder, char* text, std::size_t room);

}  // namespace whereabouts::details
