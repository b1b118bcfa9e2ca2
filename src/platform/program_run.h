// The writing half of the platform layer (folder_writer.h): running another
// program and collecting its output, for the importer (Linux only).
#pragma once

#include <string>
#include <vector>

namespace whereabouts::platform {

// Runs arguments[0] (found on PATH unless it holds a '/') with the rest as
// its arguments, each handed over as it is: no shell reads them. Its
// standard output is appended to output; standard input and error are this
// program's. Returns its exit status (128 + N when signal N ended it), or -1
// when it could not be started.
int RunForOutput(const std::vector<std::string>& arguments, std::string& output);

}  // namespace whereabouts::platform
