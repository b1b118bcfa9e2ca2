// Where the data the command answers from came from, for --version. The
// description of the data set itself is the details library's
// (WhereaboutsDescribeDataSet).
#pragma once

#include <cstddef>
#include <cstdio>

namespace whereabouts::command {

// Where the data came from, as the information file beside the tables
// (DataSetInfo.txt) of folder says: "libphonenumber 8.12.57 (...), made
// 2026-12-18". Empty when the folder has none, or it names no source.
void DescribeProvenance(const char16_t* folder, char* text, std::size_t room);

// "data from: ..." for the base folder and "update data from: ..." for the
// update folder, each when its folder says; the base folder as the details
// library finds it.
void PrintProvenance(std::FILE* out);

}  // namespace whereabouts::command
