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

// What keeps the library here from some or all answers (no data folder, a
// required base file that only the loading process can do without, ...),
// or empty. Plans the data set and forgets the plan again: call it before
// the data set is opened (the Windows command shares the query object
// with the details it links).
std::string DataSetProblem();

}  // namespace whereabouts::command
