// Runs the whereabouts command as a child process and collects what it did.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace whereabouts::testing {

struct CommandRun {
    int Status = -1;  // exit status; -1 when the command did not exit normally
    std::string Out;
    std::string Err;
    long MaxResidentKiB = 0;
};

// Runs program with args. Standard input is input, or, when feed is given,
// a pipe that feed writes into. outPath, when not empty, replaces the file
// that collects standard output (Out stays empty then).
CommandRun RunCommand(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input,
                      const std::function<void(int fd)>& feed = nullptr,
                      const std::string& outPath = "");

}  // namespace whereabouts::testing
