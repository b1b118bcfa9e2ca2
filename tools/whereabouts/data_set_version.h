// What identifies the data set the command answers from, for --version.
#pragma once

#include <cstddef>
#include <cstdio>

namespace whereabouts::command {

// Writes a one-line, NUL-terminated description of the data set in use into
// text: its tag when the data tool wrote one, then its handset tables, and
// the number of mobile blocks, area codes and calling codes, and a checksum
// of its tables; or that no data set could be opened.
void DescribeDataSet(char* text, std::size_t room);

// Where the data came from, as the information file beside the tables
// (DataSetInfo.txt) of folder says: "libphonenumber 8.12.57 (...), made
// 2026-12-18". Empty when the folder has none, or it names no source.
void DescribeProvenance(const char16_t* folder, char* text, std::size_t room);

// "data from: ..." for the base folder and "update data from: ..." for the
// update folder, each when its folder says. Call after DescribeDataSet,
// which fills the folders.
void PrintProvenance(std::FILE* out);

}  // namespace whereabouts::command
