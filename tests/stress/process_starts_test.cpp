// Many processes starting at once, and starting while the creator of the
// region is killed or stopped at a random step of its load. Every process
// answers correctly within the bound, and nothing is left in /dev/shm but
// the files that stay there by design.
#include <gtest/gtest.h>

#include <signal.h>

#include <map>
#include <random>
#include <thread>

#include "dataset/host_fixture.h"
#include "dataset/run_section_names.h"

namespace whereabouts {
namespace {

using namespace fixture;
using namespace std::chrono_literals;

// The few seconds' bound a process may wait for a region, plus room for a
// loaded machine with many processes starting.
constexpr auto Bound = 5000ms;
constexpr auto Margin = 5000ms;
constexpr int StepMilliseconds = 40;
// The steps of loading the small data set: its handset table, the five
// other fixed tables and the file information.
constexpr int LoadSteps = 7;

struct Started {
    std::unique_ptr<ChildProcess> Host;
    std::chrono::steady_clock::time_point At;
};

// Starts count hosts at once; returns them with their start times.
std::vector<Started> StartMany(const HostApp& app, int count) {
    std::vector<Started> hosts;
    for (int i = 0; i < count; ++i)
        hosts.push_back({app.Start(Numbers(SmallAnswers), false), std::chrono::steady_clock::now()});
    return hosts;
}

// Checks every host's answers and time; counts their roles.
void CheckAll(std::vector<Started>& hosts, std::map<std::string, int>& roles) {
    for (auto& h : hosts) {
        const Outcome outcome = Collect(*h.Host, false, Bound + Margin);
        const auto took = std::chrono::steady_clock::now() - h.At;
        ++roles[outcome.Role];
        EXPECT_NE(outcome.Role, "role none");
        EXPECT_EQ(outcome.Answers, AnswerLines(SmallAnswers));
        EXPECT_EQ(outcome.Exit, 0);
        EXPECT_LT(took, Bound + Margin);
    }
}

std::string Summary(const std::map<std::string, int>& roles) {
    std::string text;
    for (const auto& [role, count] : roles) text += role + " x" + std::to_string(count) + "; ";
    return text;
}

TEST(ProcessStarts, SixtyFourAtOnceThenSixtyFourWhileCreatorsAreKilledOrStopped) {
    RemoveSectionFiles(RunMapDataName());
    RemoveSectionFiles(RunUpdFlagName());
    HostApp app(WHEREABOUTS_TEST_HOST, WHEREABOUTS_TESTING_LIBRARY);
    WriteSmallDataSet(app.Data());
    std::map<std::string, int> roles;
    {
        auto hosts = StartMany(app, 64);
        CheckAll(hosts, roles);
    }
    std::cout << "64 at once: " << Summary(roles) << std::endl;

    const unsigned seed = std::random_device{}();
    std::cout << "seed " << seed << std::endl;
    std::mt19937 random(seed);
    TempFolder marks;
    roles.clear();
    for (int round = 0; round < 4; ++round) {
        // A creator that loads slowly and kills or stops itself at a random
        // step of its load (at least once each), and 16 processes that meet
        // it meanwhile.
        const bool stop = round == 0 ? false : round == 1 ? true : random() % 2 == 1;
        const int step = 1 + static_cast<int>(random() % LoadSteps);
        std::cout << "round " << round << ": creator " << (stop ? "stopped" : "killed")
                  << " after load step " << step << std::endl;
        const fs::path mark = marks.Path() / ("loading" + std::to_string(round));
        auto victim = app.Start(
            Numbers(SmallAnswers), false,
            {"WHEREABOUTS_TESTING_LOAD_STEP_MS=" + std::to_string(StepMilliseconds),
             "WHEREABOUTS_TESTING_LOAD_MARK=" + mark.string(),
             "WHEREABOUTS_TESTING_LOAD_SIGNAL=" + std::to_string(step) + ":" +
                 std::to_string(stop ? SIGSTOP : SIGKILL)});
        for (int i = 0; i < 3000 && !fs::exists(mark); ++i) std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(fs::exists(mark)) << "round " << round << ": the creator has begun its load";
        auto hosts = StartMany(app, 16);
        CheckAll(hosts, roles);
        victim->Kill();
        EXPECT_EQ(victim->Wait(), 128 + SIGKILL) << "it never finished its load";
    }
    std::cout << "64 while creators die or stop: " << Summary(roles) << std::endl;

    // A killed last holder leaves its region behind, for the next process to
    // replace and remove as it ends.
    {
        auto last = StartMany(app, 1);
        CheckAll(last, roles);
    }
    const std::string flagObject = std::string(PathsOf(RunUpdFlagName()).Object).substr(1);
    std::vector<std::string> left;
    testing::VisitRunFiles("/dev/shm", [&](const char* name) {
        const std::string n = name;
        const bool lockFile = n.ends_with(".guard") || n.ends_with(".holders");
        if (!lockFile && n != flagObject) left.push_back(n);
    });
    EXPECT_EQ(left, std::vector<std::string>{}) << "only lock files and the update flag stay";
}

}  // namespace
}  // namespace whereabouts
