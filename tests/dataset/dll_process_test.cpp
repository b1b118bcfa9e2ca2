// The real Whereabouts.dll across Windows processes. Each test host is a
// copy of the test host .exe in a temporary folder of its own, with the DLL
// and TelCodeData\ beside it, started with CreateProcessW; it loads the DLL
// by its bare name with LoadLibraryW, as hosts do. The DLL's update folder
// is \SystemData\TelCodeDataUpd\ on the current drive: the tests run only
// with their current folder on the build tree's test drive, so they never
// touch the machine's own update folder.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "support/this_program.h"

#ifndef WHEREABOUTS_TEST_DRIVE
#error "WHEREABOUTS_TEST_DRIVE must name the test drive, e.g. \"T:\""
#endif

namespace whereabouts {
namespace {

using namespace fixture;

const std::u16string MapDataName = u"WhereaboutsMapData";

// The drive of the current folder, e.g. "T:".
std::string CurrentDrive() {
    wchar_t folder[MAX_PATH];
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, folder);
    if (n < 2 || n >= MAX_PATH || folder[1] != L':') return {};
    return {static_cast<char>(folder[0] & ~0x20), ':'};
}

// What the build puts beside the test: the host .exe and the DLL.
fs::path HostFiles() { return testing::BesideThisProgram("dll-host"); }

// The update folder the DLL reads, on the test drive.
const fs::path UpdateFolder = WHEREABOUTS_TEST_DRIVE "\\SystemData\\TelCodeDataUpd";

// A host .exe in a folder of its own, with the DLL and TelCodeData beside
// it; the host loads the DLL by its bare name.
class App : public HostApp {
public:
    App() : HostApp(HostFiles() / "whereabouts_test_host.exe", "Whereabouts.dll") {
        fs::copy_file(HostFiles() / "Whereabouts.dll", Folder() / "Whereabouts.dll");
    }
};

class DllProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CurrentDrive(), WHEREABOUTS_TEST_DRIVE)
            << "run these tests with the current folder on the test drive (ctest does)";
        ASSERT_FALSE(SectionHeld(MapDataName)) << "another program of this prefix holds the region";
        onTestDrive_ = true;
        std::error_code ignored;
        fs::remove_all(UpdateFolder, ignored);
        fs::create_directories(UpdateFolder);
    }
    void TearDown() override {
        if (!onTestDrive_) return;
        EXPECT_FALSE(SectionHeld(MapDataName)) << "every holder has gone";
        std::error_code ignored;
        fs::remove_all(UpdateFolder, ignored);
    }
    void WriteDataSet(const App& app) {
        SmallDataSet::WriteFixedTables(app.Data());
        WriteHandSetTables(app.Data(), UpdateFolder);
    }

    bool onTestDrive_ = false;
};

TEST_F(DllProcessTest, CreatorAndAttacherAnswerAlike) {
    App app;
    WriteDataSet(app);
    auto creator = app.Start(Numbers(FixtureAnswers), true);
    const Outcome created = Collect(*creator, true);
    EXPECT_EQ(created.Role, "role unknown");
    EXPECT_EQ(created.Answers, AnswerLines(FixtureAnswers));
    EXPECT_TRUE(SectionHeld(MapDataName));

    auto attacher = app.Start(Numbers(FixtureAnswers), false);
    const Outcome attached = Collect(*attacher, false);
    EXPECT_EQ(attached.Answers, AnswerLines(FixtureAnswers));
    EXPECT_EQ(attached.Exit, 0);

    creator->CloseInput();
    EXPECT_EQ(creator->Wait(), 0);
}

// The second process attaches to the first one's region; once both have
// ended, a third builds a new region from the files as they are then. The
// last holder ends by exiting, by unloading the DLL, or killed.
TEST_F(DllProcessTest, AnAttacherAnswersFromTheRegionAndANewRegionFollowsTheFiles) {
    enum class End { Exit, Unload, Kill };
    for (End end : {End::Exit, End::Unload, End::Kill}) {
        SCOPED_TRACE(end == End::Exit ? "exit" : end == End::Unload ? "unload" : "kill");
        App app;
        WriteDataSet(app);
        auto first = app.Start(Numbers(FixtureAnswers), true);
        ASSERT_EQ(Collect(*first, true).Answers, AnswerLines(FixtureAnswers));
        auto second = app.Start(Numbers(FixtureAnswers), true);
        EXPECT_EQ(Collect(*second, true).Answers, AnswerLines(FixtureAnswers));
        first->CloseInput();
        EXPECT_EQ(first->Wait(), 0);
        EXPECT_TRUE(SectionHeld(MapDataName)) << "the second process still holds it";

        std::string line;
        switch (end) {
        case End::Exit:
            second->CloseInput();
            EXPECT_EQ(second->Wait(), 0);
            break;
        case End::Unload:
            second->WriteLine("unload");
            ASSERT_TRUE(second->ReadLine(&line));
            EXPECT_EQ(line, "unloaded");
            EXPECT_FALSE(SectionHeld(MapDataName)) << "gone with the last view, process alive";
            second->CloseInput();
            EXPECT_EQ(second->Wait(), 0);
            break;
        case End::Kill:
            second->Kill();
            EXPECT_EQ(second->Wait(), ChildProcess::KilledExit);
            break;
        }
        EXPECT_FALSE(SectionHeld(MapDataName));

        // Other handset tables, in the base folder and the update folder.
        WriteChangedHandSetTables(app.Data(), UpdateFolder);
        auto third = app.Start(Numbers(ChangedAnswers), false);
        const Outcome rebuilt = Collect(*third, false);
        EXPECT_EQ(rebuilt.Answers, AnswerLines(ChangedAnswers));
        EXPECT_EQ(rebuilt.Exit, 0);
    }
}

// Files changed while a region is held: a new process answers from its own
// files, not from the region of the old ones, which its holder keeps.
TEST_F(DllProcessTest, AProcessWhoseFilesChangedAnswersFromItsOwnFiles) {
    App app;
    WriteDataSet(app);
    auto first = app.Start(Numbers(FixtureAnswers), true);
    ASSERT_EQ(Collect(*first, true).Answers, AnswerLines(FixtureAnswers));
    WriteChangedHandSetTables(app.Data(), UpdateFolder);
    for (int i = 0; i < 2; ++i) {
        auto later = app.Start(Numbers(ChangedAnswers), false);
        const Outcome outcome = Collect(*later, false);
        EXPECT_EQ(outcome.Answers, AnswerLines(ChangedAnswers));
        EXPECT_EQ(outcome.Exit, 0);
    }
    std::string line;
    first->WriteLine("18000011111");
    ASSERT_TRUE(first->ReadLine(&line));
    EXPECT_EQ(line, "18000011111\t0\t广东，佛山");
    first->CloseInput();
    EXPECT_EQ(first->Wait(), 0);
}

TEST_F(DllProcessTest, AnUpdateFileOnTheTestDriveChangesTheAnswer) {
    App app;
    SmallDataSet::WriteFixedTables(app.Data());
    WriteFile(app.Data() / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 0, 1)}));
    const std::vector<Expected> base = {{"13812345678", "广东，深圳"}, {"+442071234567", "英国"}};
    EXPECT_EQ(Collect(*app.Start(Numbers(base), false), false).Answers, AnswerLines(base));

    // A handset table merged over the base one, and a fixed table replaced.
    WriteFile(UpdateFolder / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 1, 0)}));
    WriteFile(UpdateFolder / "CountryName.dat", CountryNameTable({"美国", "加拿大", "大不列颠"}));
    const std::vector<Expected> updated = {{"13812345678", "北京"}, {"+442071234567", "大不列颠"}};
    EXPECT_EQ(Collect(*app.Start(Numbers(updated), false), false).Answers, AnswerLines(updated));
}

// The DLL opens its files by paths of at most 259 units: a host folder of
// 227 units still holds TelCodeData\ProvinceAndCity.dat, the longest;
// one of 228 gets no answers.
TEST_F(DllProcessTest, AHostFolderOf227UnitsIsTheLongestThatAnswers) {
    App app;
    WriteSmallDataSet(app.Data());
    const fs::path base = fs::path(app.Host()).lexically_normal().parent_path();
    std::vector<Expected> unanswered = SmallAnswers;
    for (Expected& e : unanswered) e.Answer.clear();
    for (std::size_t units : {227u, 228u}) {
        SCOPED_TRACE(units);
        const fs::path folder = base / std::string(units - base.wstring().size() - 1, 'f');
        ASSERT_EQ(folder.wstring().size(), units);
        fs::create_directory(folder);
        for (const char* file : {"whereabouts_test_host.exe", "Whereabouts.dll"})
            fs::copy_file(base / file, folder / file);
        fs::copy(app.Data(), folder / "TelCodeData");
        std::vector<std::string> args{"Whereabouts.dll"};
        for (const auto& number : Numbers(SmallAnswers)) args.push_back(number);
        ChildProcess host((folder / "whereabouts_test_host.exe").string(), args);
        const Outcome outcome = Collect(host, false);
        EXPECT_EQ(outcome.Answers, AnswerLines(units == 227 ? SmallAnswers : unanswered));
        EXPECT_EQ(outcome.Exit, 0);
    }
}

// Another process holds the loader mutex of the primary name over a
// section of that name, as a stuck or hostile program would. A section far
// too small for this process's data is no load in progress: the host
// answers at once. One that could hold the data is waited for, up to the
// bound of five seconds, and then the host answers all the same.
TEST_F(DllProcessTest, AHeldLoaderMutexIsWaitedForOnlyOverASectionThatCouldHoldTheData) {
    struct Case {
        const char* What;
        DWORD SectionBytes;
        bool Waits;
    };
    const Case cases[] = {
        {"4 KB, too small for any data set", 4096, false},
        {"16 MB, room for the data", 16u << 20, true},
    };
    App app;
    WriteSmallDataSet(app.Data());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        HANDLE loader = ::CreateMutexW(nullptr, TRUE, L"WhereaboutsMapData.loader");
        ASSERT_NE(loader, nullptr);
        HANDLE section = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              c.SectionBytes, L"WhereaboutsMapData");
        ASSERT_NE(section, nullptr);

        const Outcome outcome = Collect(*app.Start(Numbers(SmallAnswers), false), false);
        EXPECT_EQ(outcome.Answers, AnswerLines(SmallAnswers));
        EXPECT_EQ(outcome.Exit, 0);
        if (c.Waits)
            EXPECT_GE(outcome.Took, 4500ms) << "a load that may be in progress is waited for";
        else
            EXPECT_LT(outcome.Took, 4000ms) << "nothing to wait for";

        ::CloseHandle(section);
        ::ReleaseMutex(loader);
        ::CloseHandle(loader);
    }
}

}  // namespace
}  // namespace whereabouts
