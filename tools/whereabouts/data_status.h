// What the library in use would read for a host at this command's place:
// the folders, the data files, the shared region and the verdict. Worked
// out with the library's own rules (the core's folders, sizes and plan).
#pragma once

#include <cstdio>

namespace whereabouts::command {

// Prints the report to out. 0 when answers are possible, 1 otherwise.
int PrintDataStatus(std::FILE* out);

// When the data set here costs answers (a required base file that only
// the loading process can do without, say), says why, once, on err. Plans
// the data set and forgets the plan again, leaving the query object as it
// found it unplanned.
void WarnOfDataSetProblems(std::FILE* err);

}  // namespace whereabouts::command
