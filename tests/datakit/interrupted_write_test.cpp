// An interrupted write leaves nothing beside its output, and a later run
// removes what a killed one left, but never what a running one is filling.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "datakit/datakit.h"
#include "datakit_fixture.h"

extern char** environ;

namespace whereabouts::datakit::testing {
namespace {

class InterruptedWrite : public BuildOutputTest {
protected:
    void SetUp() override {
        fs::create_directories(Src());
        // Nine full handset tables: a build long enough to be cut short.
        std::string mobile;
        for (int prefix = 11; prefix < 20; ++prefix)
            mobile += std::to_string(prefix) + "00000\t" + std::to_string(prefix) + "99999\t北京市\t北京市\t中国移动\tGSM\n";
        WriteText(Src() / "mobile.tsv", mobile);
        WriteText(Src() / "areacodes.tsv", "010\t北京市\t北京市\n");
        WriteText(Src() / "callingcodes.tsv", "1\t美国\n");
    }
};

// Runs a build, sends it signal after delay (none when negative), and gives
// its wait status.
int BuildSignalled(const fs::path& src, const fs::path& out, int signal, std::chrono::microseconds delay) {
    const std::string s = src.string(), o = out.string();
    const char* argv[] = {WHEREABOUTS_DATA_TOOL, "build", s.c_str(), o.c_str(), nullptr};
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, WHEREABOUTS_DATA_TOOL, &actions, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    if (signal != 0) {
        std::this_thread::sleep_for(delay);
        kill(pid, signal);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return status;
}

TEST_F(InterruptedWrite, ASignalDuringABuildLeavesOnlyTheOldOrTheNewOutput) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(BuildSignalled(Src(), Out(), 0, {}), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const auto complete = FolderContents(Out());
    int interrupted = 0;
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        if (run == 20) fs::remove_all(Out());  // the second half writes a new output
        // Signals spread over the whole length of a build.
        int status = BuildSignalled(Src(), Out(), run % 2 ? SIGINT : SIGTERM, whole * (run % 20) / 20);
        if (WIFSIGNALED(status)) ++interrupted;
        std::vector<std::string> beside = Beside();
        EXPECT_TRUE(beside == (std::vector<std::string>{"out", "src"}) || beside == std::vector<std::string>{"src"})
            << ::testing::PrintToString(beside);
        if (fs::exists(Out())) {
            EXPECT_TRUE(FolderContents(Out()) == complete) << "a partial output";
        }
        for (const auto& name : beside)
            if (name != "out" && name != "src") fs::remove_all(temp.Path / name);
    }
    EXPECT_GT(interrupted, 0) << "no run was cut short; the test proves nothing";
}

TEST_F(InterruptedWrite, ALaterRunRemovesWhatAKilledRunLeftAndNothingElse) {
    auto folder = [&](const std::string& name, const std::string& file) {
        fs::create_directory(temp.Path / name);
        WriteText(temp.Path / name / file, "partial");
    };
    folder(".out.tmp-Ab12Cd", "HandSetCode_13.dat");  // left by a killed run
    folder(".out.tmp-Ef34Gh", "CityCode.dat");        // being filled by a run still going
    folder(".out.tmp-Ij56Kl", "notes.txt");           // not one of ours
    folder(".other.tmp-Mn78Op", "CityCode.dat");      // beside another output
    folder(".out.tmp-long-name", "CityCode.dat");     // not of our naming
    int running = open((temp.Path / ".out.tmp-Ef34Gh").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(running, 0);
    ASSERT_EQ(flock(running, LOCK_EX), 0);

    ASSERT_EQ(Build(), 0) << err.str();
    EXPECT_EQ(Beside(), (std::vector<std::string>{".other.tmp-Mn78Op", ".out.tmp-Ef34Gh", ".out.tmp-Ij56Kl",
                                                  ".out.tmp-long-name", "out", "src"}));
    EXPECT_EQ(ReadText(temp.Path / ".out.tmp-Ef34Gh" / "CityCode.dat"), "partial");
    close(running);
}

TEST_F(InterruptedWrite, MissingParentsOfTheOutputAreCreatedAndRemovedAgainOnFailure) {
    const fs::path out = temp.Path / "a" / "b" / "out";
    EXPECT_EQ(RunBuild(Src().string(), out.string(), err), 0) << err.str();
    EXPECT_TRUE(fs::exists(out / "AllFileInfo.dat"));

    WriteText(Src() / "mobile.tsv", "13x\t\t北京市\t北京市\t中国移动\n");
    EXPECT_EQ(RunBuild(Src().string(), (temp.Path / "c" / "d" / "out").string(), err), 1);
    EXPECT_FALSE(fs::exists(temp.Path / "c"));
}

}  // namespace
}  // namespace whereabouts::datakit::testing
