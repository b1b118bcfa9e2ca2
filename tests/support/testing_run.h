// Section names unique to one run of a test program. The test library
// appends WHEREABOUTS_TESTING_RUN to its section names; a test program that
// includes this header sets it once, for itself and every host it starts,
// and at its end removes every file of that run from the shared-memory
// folder, also when tests failed.
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace whereabouts::testing {

inline const std::string& TestingRun() {
    static const std::string run = [] {
        if (const char* given = std::getenv("WHEREABOUTS_TESTING_RUN"); given && *given)
            return std::string(given);
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
#ifdef _WIN32
        const std::string id =
            "r" + std::to_string(::_getpid()) + "t" + std::to_string(now % 1000000000000LL);
        ::_putenv_s("WHEREABOUTS_TESTING_RUN", id.c_str());
#else
        const std::string id =
            "r" + std::to_string(::getpid()) + "t" + std::to_string(now % 1000000000000LL);
        ::setenv("WHEREABOUTS_TESTING_RUN", id.c_str(), 1);
#endif
        return id;
    }();
    return run;
}

// A section name of the test library in this run.
inline std::u16string RunSectionName(const std::u16string& name) {
    const std::string run = "_" + TestingRun();
    return name + std::u16string(run.begin(), run.end());
}

#ifdef _WIN32
// Windows sections leave no files behind.
inline void RemoveRunFiles() {}
#else
// The names in folder that belong to this run.
template <typename Visit>
void VisitRunFiles(const char* folder, Visit visit) {
    const std::string mark = "_" + TestingRun() + ".";
    if (DIR* d = ::opendir(folder)) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name).find(mark) != std::string::npos) visit(e->d_name);
        ::closedir(d);
    }
}

inline void RemoveRunFiles() {
    VisitRunFiles("/dev/shm", [](const char* name) { ::unlink((std::string("/dev/shm/") + name).c_str()); });
}
#endif

class RunCleanup : public ::testing::Environment {
public:
    void TearDown() override { RemoveRunFiles(); }
};

inline const bool RunCleanupRegistered =
    (TestingRun(), ::testing::AddGlobalTestEnvironment(new RunCleanup), true);

}  // namespace whereabouts::testing
