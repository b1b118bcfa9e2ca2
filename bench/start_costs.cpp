// What loading the library adds to the start of a C host: a tiny C program
// is started and waited for, over and over, bare, with the library as it is
// built (the C++ runtime parts it uses linked in), and with the same library
// linked against the shared C++ runtime (libstdc++.so, libgcc_s.so), as it
// was built before. All run on the testing library's sections, with one
// holder keeping the region, so every timed host attaches to it.
//
// Prints rows of the bench table (figure, measured, reference, ratio, goal).
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"

extern char** environ;

namespace {

// Wall time of one start of program to its end, in microseconds; negative
// when it could not be run or failed.
double TimeStart(const char* program) {
    char* const argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 2) return -1;
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const char* hosts[] = {WHEREABOUTS_HOST_BARE, WHEREABOUTS_HOST_STATIC_RUNTIME, WHEREABOUTS_HOST_SHARED_RUNTIME};
    whereabouts::fixture::ChildProcess holder(WHEREABOUTS_HOST_STATIC_RUNTIME, {"hold"});
    std::string line;
    if (!holder.ReadLine(&line) || line != "0") {
        std::fprintf(stderr, "the holding host did not answer (%s)\n", line.c_str());
        return 1;
    }
    constexpr int Rounds = 201;
    std::vector<double> times[3];
    for (int round = 0; round < Rounds; ++round) {
        // Interleaved, so that a change of the machine's load hits all three.
        for (int i = 0; i < 3; ++i) {
            const double t = TimeStart(hosts[i]);
            if (t < 0) {
                std::fprintf(stderr, "%s failed\n", hosts[i]);
                return 1;
            }
            times[i].push_back(t);
        }
    }
    holder.CloseInput();
    const double bare = Median(times[0]), linkedIn = Median(times[1]), shared = Median(times[2]);
    std::printf("C host start, no library (median of %d)\t%.0f us\t\t\t\n", Rounds, bare);
    std::printf("C host start with the library, C++ runtime shared (before)\t%.0f us\tbare %.0f us\t+%.0f us\t\n",
                shared, bare, shared - bare);
    std::printf("C host start with the library, C++ runtime linked in (now)\t%.0f us\tbefore %.0f us\t%.0f us less\t"
                "no libstdc++.so, libgcc_s.so\n",
                linkedIn, shared, shared - linkedIn);
    return 0;
}
