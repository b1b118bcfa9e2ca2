// What starting a host costs, whole processes started and waited for over
// and over, interleaved, on the testing library's sections, with one holder
// keeping the region so that every timed host attaches to it:
// - a tiny C program bare, and one that only maps the region (the floor of
//   an attaching host);
// - the same C program with the library linked in (it attaches and asks one
//   number), as built (C++ runtime parts linked in) and with the C++ runtime
//   shared, as it was built before;
// - the command, `whereabouts 13812345678`, with its page faults;
// and the attaching host and its floor again on the largest data set the
// format allows, in a folder of its own.
//
// Prints rows of the bench table (figure, measured, reference, ratio, goal).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "dataset/file_identities.h"
#include "fixture_writer.h"
#include "largest_data_set.h"
#include "platform/unix_section_paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Start {
    double Microseconds = -1;  // negative: could not be run, or failed
    long PageFaults = 0;
};

// One start of argv[0] to its end.
Start TimeStart(const std::vector<std::string>& args, char** environment = environ) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    Start start;
    const auto begin = std::chrono::steady_clock::now();
    // What the host prints goes nowhere.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return start;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 2) return start;
    start.Microseconds = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    start.PageFaults = usage.ru_minflt + usage.ru_majflt;
    return start;
}

template <typename T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Host {
    std::vector<std::string> Args;
    char** Environment = environ;
    std::vector<double> Times = {};
    std::vector<long> Faults = {};
};

// Rounds starts of every host, interleaved, so that a change of the
// machine's load hits all of them. False when a start failed.
bool Run(std::vector<Host*> hosts, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (Host* host : hosts) {
            const Start s = TimeStart(host->Args, host->Environment);
            if (s.Microseconds < 0) {
                std::fprintf(stderr, "%s failed\n", host->Args[0].c_str());
                return false;
            }
            host->Times.push_back(s.Microseconds);
            host->Faults.push_back(s.PageFaults);
        }
    }
    return true;
}

std::string RegionObject() {
    whereabouts::platform::SectionPaths paths;
    whereabouts::platform::ComposeSectionPaths(u"WhereaboutsMapData" WHEREABOUTS_TESTING_SECTION_SUFFIX, &paths);
    return paths.Object;
}

// A holder of the region of the data set beside host; null when it did not
// answer.
std::unique_ptr<whereabouts::fixture::ChildProcess> Hold(const std::string& host) {
    auto holder = std::make_unique<whereabouts::fixture::ChildProcess>(host, std::vector<std::string>{"hold"});
    std::string line;
    if (!holder->ReadLine(&line, std::chrono::seconds(60)) || line != "0") {
        std::fprintf(stderr, "the holding host %s did not answer (%s)\n", host.c_str(), line.c_str());
        return nullptr;
    }
    return holder;
}

}  // namespace

int main() {
    constexpr int Rounds = 201;
    const std::string object = RegionObject();

    // The command runs on the testing libraries, found first on the path.
    std::vector<std::string> commandEnvironment{"LD_LIBRARY_PATH=" WHEREABOUTS_TESTING_LIBRARY_DIR};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("LD_LIBRARY_PATH=", 0) != 0) commandEnvironment.push_back(*e);
    std::vector<char*> commandEnv;
    for (std::string& e : commandEnvironment) commandEnv.push_back(e.data());
    commandEnv.push_back(nullptr);

    Host bare{{WHEREABOUTS_HOST_BARE}};
    Host map{{WHEREABOUTS_HOST_MAP, object}};
    Host linkedIn{{WHEREABOUTS_HOST_STATIC_RUNTIME}};
    Host shared{{WHEREABOUTS_HOST_SHARED_RUNTIME}};
    Host command{{WHEREABOUTS_COMMAND, "13812345678"}, commandEnv.data()};
    {
        auto holder = Hold(WHEREABOUTS_HOST_STATIC_RUNTIME);
        if (holder == nullptr || !Run({&bare, &map, &linkedIn, &shared, &command}, Rounds)) return 1;
        holder->CloseInput();
        holder->Wait();
    }

    // The same host and its floor on the largest data set, beside copies of
    // them in a folder of their own.
    whereabouts::fixture::TempFolder folder;
    const std::string hostCopy = (folder.Path() / "c_host_start").string();
    const std::string mapCopy = (folder.Path() / "c_host_map").string();
    fs::copy_file(WHEREABOUTS_HOST_STATIC_RUNTIME, hostCopy);
    fs::copy_file(WHEREABOUTS_HOST_MAP, mapCopy);
    whereabouts::bench::WriteLargestDataSet(folder.Path() / "TelCodeData");
    // Files as a machine holds them: written long before they are read, so
    // that an attacher may trust their identities.
    std::this_thread::sleep_for(std::chrono::milliseconds(whereabouts::TrustMarginSeconds * 1000 + 200));
    std::uintmax_t largestBytes = 0;
    Host largeMap{{mapCopy, object}};
    Host largeHost{{hostCopy}};
    {
        auto holder = Hold(hostCopy);
        if (holder == nullptr) return 1;
        std::error_code ignored;
        largestBytes = fs::file_size(fs::path("/dev/shm") / object.substr(1), ignored);
        if (!Run({&largeMap, &largeHost}, Rounds / 2 + 1)) return 1;
        holder->CloseInput();
        holder->Wait();
    }

    const double b = Median(bare.Times), m = Median(map.Times), l = Median(linkedIn.Times),
                 s = Median(shared.Times), c = Median(command.Times);
    std::printf("C host start, no library (median of %d)\t%.0f us\t\t\t\n", Rounds, b);
    std::printf("C host that maps the region, bundled set\t%.0f us\tbare %.0f us\t\t\n", m, b);
    std::printf("C host start with the library, attaching, bundled set\t%.0f us\tmaps the region %.0f us\t%.2fx\t<= 1.3x\n",
                l, m, l / m);
    std::printf("C host start with the library, C++ runtime shared (before)\t%.0f us\tlinked in %.0f us\t%.2fx\t\n", s, l,
                s / l);
    const double lm = Median(largeMap.Times), lh = Median(largeHost.Times);
    std::printf("C host start with the library, attaching, largest set (%.1f MB region)\t%.0f us\tmaps the region %.0f us\t%.2fx\t<= 1.3x\n",
                double(largestBytes) / 1e6, lh, lm, lh / lm);
    std::printf("whereabouts 13812345678 start (%ld page faults)\t%.0f us\tC host attaching %.0f us (%ld faults)\t%.2fx\t<= 1.5x\n",
                Median(command.Faults), c, l, Median(linkedIn.Faults), c / l);
    return 0;
}
