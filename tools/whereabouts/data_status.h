// What the library in use would read for a host at this command's place:
// the folders, the data files, the shared region and the verdict. Worked
// out with the library's own rules (the core's folders, sizes and plan).
#pragma once

#include <cstdio>
#include <string>

namespace whereabouts::command {

// Prints the report to out, for a host in hostFolder (empty: in this
// command's own folder). 0 when answers are possible, 1 otherwise.
int PrintDataStatus(std::FILE* out, const std::string& hostFolder = "");

// When the library can have no data set here, says why, once, on err.
// Plans the data set and forgets the plan again, leaving the query object
// as it found it unplanned.
void WarnWhenNoDataSet(std::FILE* err);

}  // namespace whereabouts::command
