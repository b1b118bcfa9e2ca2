// What a process does when the shared region cannot be had safely: names
// taken by another user or by files of the wrong kind, no room for shared
// memory, a lock held by a stopped process, a creator killed in its load.
// Every process still answers, and none waits beyond the bound.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <set>
#include <thread>

#include "host_fixture.h"
#include "run_section_names.h"

namespace whereabouts {
namespace {

using namespace fixture;
using namespace std::chrono_literals;

// The longest a process may take to answer when a lock or a region is not
// to be had: the few seconds' bound, plus room for a loaded machine.
constexpr auto Bound = 5000ms;
constexpr auto Margin = 4000ms;

class RegionRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override { TearDown(); }
    void TearDown() override {
        RemoveSectionFiles(RunMapDataName());
        RemoveSectionFiles(RunUpdFlagName());
        RemoveDataSetSectionFiles(RunMapDataName());
    }
};

enum class Squat { ForeignOwner, Symlink, Fifo, Folder };
enum class Name { MapGuard, MapHolders, MapObject, FlagGuard, FlagHolders, FlagObject };

const char* Describe(Squat s) {
    switch (s) {
        case Squat::ForeignOwner: return "a file of another user";
        case Squat::Symlink: return "a symlink";
        case Squat::Fifo: return "a FIFO";
        case Squat::Folder: return "a folder";
    }
    return "";
}

std::string PathOf(Name name) {
    const bool map = name == Name::MapGuard || name == Name::MapHolders || name == Name::MapObject;
    const platform::SectionPaths p = PathsOf(map ? RunMapDataName() : RunUpdFlagName());
    if (name == Name::MapGuard || name == Name::FlagGuard) return p.Guard;
    if (name == Name::MapHolders || name == Name::FlagHolders) return p.Holders;
    return std::string("/dev/shm") + p.Object;
}

void Place(Squat squat, const std::string& path) {
    switch (squat) {
        case Squat::ForeignOwner: {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, 8192), 0);
            ASSERT_EQ(::fchown(fd, 65534, 65534), 0);  // nobody
            ::close(fd);
            break;
        }
        case Squat::Symlink: ASSERT_EQ(::symlink("/tmp/whereabouts-elsewhere", path.c_str()), 0); break;
        case Squat::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
        case Squat::Folder: ASSERT_EQ(::mkdir(path.c_str(), 0777), 0); break;
    }
}

// Each name taken beforehand by something this user must not use: the host
// answers all the same, from a region under its data set's own name when the
// primary region's names are taken, and leaves the squatter's file as it was.
void CheckSquats(const std::vector<Squat>& squats) {
    HostApp app(WHEREABOUTS_TEST_HOST, WHEREABOUTS_TESTING_LIBRARY);
    WriteSmallDataSet(app.Data());
    for (Squat squat : squats) {
        for (Name name : {Name::MapGuard, Name::MapHolders, Name::MapObject, Name::FlagGuard,
                          Name::FlagHolders, Name::FlagObject}) {
            const std::string path = PathOf(name);
            SCOPED_TRACE(std::string(Describe(squat)) + " at " + path);
            Place(squat, path);
            auto host = app.Start(Numbers(SmallAnswers), false);
            const Outcome outcome = Collect(*host, false);
            const bool mapName = name == Name::MapGuard || name == Name::MapHolders ||
                                 name == Name::MapObject;
            EXPECT_EQ(outcome.Role, mapName ? "role set-creator" : "role creator");
            EXPECT_EQ(outcome.Answers, AnswerLines(SmallAnswers));
            EXPECT_EQ(outcome.Exit, 0);
            EXPECT_LT(outcome.Took, Margin) << "nothing waited for";
            struct stat st;
            EXPECT_EQ(::lstat(path.c_str(), &st), 0) << "the squatter's file is left alone";
            if (squat == Squat::Folder)
                ::rmdir(path.c_str());
            else
                ::unlink(path.c_str());
            RemoveSectionFiles(RunMapDataName());
            RemoveSectionFiles(RunUpdFlagName());
        }
    }
}

TEST_F(RegionRecoveryTest, NamesTakenByFilesOfTheWrongKindLeaveTheProcessAnswering) {
    CheckSquats({Squat::Symlink, Squat::Fifo, Squat::Folder});
}

TEST_F(RegionRecoveryTest, NamesTakenByAnotherUserLeaveTheProcessAnswering) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to place files of another user (nobody) under this user's names";
    CheckSquats({Squat::ForeignOwner});
}

// Shared memory that is full, read-only or missing, in a mount namespace of
// the host's own.
TEST_F(RegionRecoveryTest, NoRoomForSharedMemoryLeavesTheProcessAPrivateRegion) {
    if (::geteuid() != 0 ||
        std::system("unshare -m sh -c 'mount -t tmpfs tmpfs /dev/shm' 2>/dev/null") != 0)
        GTEST_SKIP() << "needs root, unshare -m and tmpfs mounts to give the host a /dev/shm "
                        "of its own";
    struct Case {
        const char* What;
        const char* Mount;
    };
    const Case cases[] = {
        {"full", "mount -t tmpfs -o size=4k tmpfs /dev/shm"},
        {"read-only", "mount -t tmpfs -o ro tmpfs /dev/shm"},
        {"missing", "mount -t tmpfs tmpfs /dev"},
    };
    HostApp app(WHEREABOUTS_TEST_HOST, WHEREABOUTS_TESTING_LIBRARY);
    WriteSmallDataSet(app.Data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string wrapper = std::string("exec unshare -m sh -c '") + c.Mount +
                                    " && exec \"$0\" \"$@\"' \"$@\"";
        // Through a shell command that ends by running the host: "$@".
        std::vector<std::string> shellArgs{"-c", wrapper, "sh", app.Host()};
        for (const auto& a : app.Arguments(Numbers(SmallAnswers), false)) shellArgs.push_back(a);
        auto host = std::make_unique<ChildProcess>("/bin/sh", shellArgs);
        const Outcome outcome = Collect(*host, false);
        EXPECT_EQ(outcome.Role, "role private");
        EXPECT_EQ(outcome.Answers, AnswerLines(SmallAnswers));
        EXPECT_EQ(outcome.Exit, 0);
    }
}

// A process that took the guard lock of the region and was then stopped.
class StoppedLockHolder {
public:
    explicit StoppedLockHolder(const std::string& lockFile) {
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Keeps no pipe of the tests' other children open.
            ::close_range(3, ~0U, 0);
            const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        int status = 0;
        stopped_ = ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    ~StoppedLockHolder() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool Stopped() const { return stopped_; }

private:
    pid_t pid_ = -1;
    bool stopped_ = false;
};

TEST_F(RegionRecoveryTest, ALockHeldByAStoppedProcessDelaysNobodyBeyondTheBound) {
    HostApp app(WHEREABOUTS_TEST_HOST, WHEREABOUTS_TESTING_LIBRARY);
    WriteSmallDataSet(app.Data());
    auto holder = app.Start(Numbers(SmallAnswers), true);
    ASSERT_EQ(Collect(*holder, true).Role, "role creator");
    {
        StoppedLockHolder stopped(PathsOf(RunMapDataName()).Guard);
        ASSERT_TRUE(stopped.Stopped());

        // A process that starts now gives up on the lock and answers from
        // a region under its data set's own name.
        auto late = app.Start(Numbers(SmallAnswers), false);
        const Outcome outcome = Collect(*late, false, Bound + Margin);
        EXPECT_EQ(outcome.Role, "role set-creator");
        EXPECT_EQ(outcome.Answers, AnswerLines(SmallAnswers));
        EXPECT_EQ(outcome.Exit, 0);
        EXPECT_LT(outcome.Took, Bound + Margin);

        // The holder ends: its close gives up on the lock too, after a much
        // shorter bound than an opening's.
        const auto start = std::chrono::steady_clock::now();
        holder->CloseInput();
        EXPECT_EQ(holder->Wait(Bound + Margin), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(platform::SectionCloseWaitMilliseconds) + 2500ms)
            << "an exit does not wait an opening's bound";
    }
    // With the stopped process gone, the next one creates a new region.
    auto next = app.Start(Numbers(SmallAnswers), false);
    const Outcome outcome = Collect(*next, false);
    EXPECT_EQ(outcome.Role, "role creator");
    EXPECT_EQ(outcome.Answers, AnswerLines(SmallAnswers));
}

// One obstacle after another in one opening: a creator that dies while a
// process waits for its load, and then a stopped process on the lock that
// the replacement of the dead creator's region needs. Together they cost no
// more than the one bound, not a bound each.
TEST_F(RegionRecoveryTest, WaitsOfOneOpeningAddUpToNoMoreThanTheOneBound) {
    HostApp app(WHEREABOUTS_TEST_HOST, WHEREABOUTS_TESTING_LIBRARY);
    WriteSmallDataSet(app.Data());
    TempFolder marks;
    const fs::path mark = marks.Path() / "loading";
    auto creator = app.Start(Numbers(SmallAnswers), false,
                             {"WHEREABOUTS_TESTING_LOAD_STEP_MS=1000",
                              "WHEREABOUTS_TESTING_LOAD_MARK=" + mark.string()});
    for (int i = 0; i < 3000 && !fs::exists(mark); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(fs::exists(mark)) << "the creator has begun its load";
    const auto start = std::chrono::steady_clock::now();
    auto waiter = app.Start(Numbers(SmallAnswers), false);
    std::this_thread::sleep_for(1500ms);  // it waits for the load
    StoppedLockHolder stopped(PathsOf(RunMapDataName()).Guard);
    ASSERT_TRUE(stopped.Stopped());
    creator->Kill();
    EXPECT_EQ(creator->Wait(), 128 + SIGKILL);

    const Outcome outcome = Collect(*waiter, false, 2 * (Bound + Margin));
    EXPECT_EQ(outcome.Answers, AnswerLines(SmallAnswers));
    EXPECT_EQ(outcome.Role, "role set-creator");
    EXPECT_LT(std::chrono::steady_clock::now() - start, Bound + 2500ms)
        << "the waits of one opening share one bound";
}

// A process that loads both of our libraries, while the lock of the region
// is held by a stopped process: the waits of both openings share the one
// bound of the process, and both libraries answer.
TEST_F(RegionRecoveryTest, TwoLibrariesInOneProcessWaitNoMoreThanTheOneBound) {
    HostApp app(WHEREABOUTS_TEST_HOST, WHEREABOUTS_TESTING_LIBRARY);
    WriteSmallDataSet(app.Data());
    StoppedLockHolder stopped(PathsOf(RunMapDataName()).Guard);
    ASSERT_TRUE(stopped.Stopped());
    std::vector<std::string> args{"--also", WHEREABOUTS_DETAILS_TESTING_LIBRARY};
    const std::vector<std::string> numbers = Numbers(SmallAnswers);
    args.insert(args.end(), numbers.begin(), numbers.end());
    auto host = app.Start(args, false);
    const Outcome outcome = Collect(*host, false, 2 * (Bound + Margin));
    ASSERT_FALSE(outcome.Answers.empty());
    EXPECT_EQ(outcome.Answers.front(), "also 1") << "the details library answers too";
    EXPECT_EQ(std::vector<std::string>(outcome.Answers.begin() + 1, outcome.Answers.end()), AnswerLines(SmallAnswers));
    EXPECT_EQ(outcome.Exit, 0);
    EXPECT_LT(outcome.Took, Bound + 2500ms) << "one bound for the process, not one for each library";
}

TEST_F(RegionRecoveryTest, ACreatorKilledInItsLoadIsReplacedAndLaterProcessesShareTheNewRegion) {
    HostApp app(WHEREABOUTS_TEST_HOST, WHEREABOUTS_TESTING_LIBRARY);
    WriteSmallDataSet(app.Data());
    TempFolder marks;
    const fs::path mark = marks.Path() / "loading";
    auto creator = app.Start(Numbers(SmallAnswers), false,
                             {"WHEREABOUTS_TESTING_LOAD_STEP_MS=1000",
                              "WHEREABOUTS_TESTING_LOAD_MARK=" + mark.string()});
    for (int i = 0; i < 3000 && !fs::exists(mark); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(fs::exists(mark)) << "the creator has begun its load";
    auto waiter = app.Start(Numbers(SmallAnswers), true);
    std::this_thread::sleep_for(300ms);  // it has mapped the half-loaded region
    creator->Kill();
    EXPECT_EQ(creator->Wait(), 128 + SIGKILL);

    // The waiter sees the creator gone at once and loads a new shared region.
    const Outcome replaced = Collect(*waiter, true);
    EXPECT_EQ(replaced.Role, "role creator");
    EXPECT_EQ(replaced.Answers, AnswerLines(SmallAnswers));
    EXPECT_LT(replaced.Took, Bound - 1000ms) << "the waiter did not wait for the bound";

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto later = app.Start(Numbers(SmallAnswers), false);
        const Outcome outcome = Collect(*later, false);
        EXPECT_EQ(outcome.Role, "role attached");
        EXPECT_EQ(outcome.Answers, AnswerLines(SmallAnswers));
        EXPECT_LT(outcome.Took, Bound - 1000ms);
    }
    waiter->CloseInput();
    EXPECT_EQ(waiter->Wait(), 0);
}

}  // namespace
}  // namespace whereabouts
