// The shared region across real processes: a host program copied into a
// temporary folder with a TelCodeData folder beside it loads the test
// library, which plans, creates or attaches, and answers through
// GetWhereabouts.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <functional>
#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include "host_fixture.h"
#include "dataset/data_files.h"
#include "dataset/data_reading.h"
#include "dataset/file_identities.h"
#include "dataset/open_data_set.h"
#include "dataset/plan_data_set.h"
#include "dataset/region_descriptor.h"
#include "fixture_writer.h"
#include "platform/platform.h"
#include "process_test_programs.h"
#include "query/query_object.h"
#include "run_section_names.h"
#include "support/reset_query_object.h"
#include "whereabouts.h"

// This program opens data sets itself too, with the settings of
// run_settings.cpp: those of the test library, under this run's names.
namespace whereabouts {
namespace {

using namespace fixture;
using namespace std::chrono_literals;


// This process's hold on the update flag, to read and write its value.
class FlagHold {
public:
    FlagHold() {
        section_ = platform::CreateOrOpenSection(UpdFlagName.c_str(), 4, &existed_);
        std::size_t size = 0;
        if (section_ != nullptr)
            view_ = static_cast<volatile std::uint32_t*>(
                platform::MapSection(section_, platform::SectionAccess::ReadWrite, &size));
    }
    ~FlagHold() {
        if (view_ != nullptr) platform::UnmapSection(section_, const_cast<std::uint32_t*>(view_));
        if (section_ != nullptr) platform::CloseSection(section_);
    }
    bool Existed() const { return existed_; }
    std::uint32_t Value() const { return *view_; }
    void Set(std::uint32_t value) { *view_ = value; }
    bool Usable() const { return view_ != nullptr; }

private:
    platform::Section* section_ = nullptr;
    volatile std::uint32_t* view_ = nullptr;
    bool existed_ = false;
};

class SharedRegionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveSectionFiles(MapDataName);
        RemoveSectionFiles(UpdFlagName);
#ifndef _WIN32
        RemoveDataSetSectionFiles(MapDataName);
#endif
        std::error_code ignored;
        fs::remove_all(UpdateFolder, ignored);
        fs::create_directories(UpdateFolder);
    }
    void TearDown() override {
        EXPECT_FALSE(SectionHeld(MapDataName)) << "every holder has gone";
        RemoveSectionFiles(MapDataName);
        RemoveSectionFiles(UpdFlagName);
#ifndef _WIN32
        EXPECT_EQ(DataSetSectionObjects(MapDataName), std::vector<std::string>{})
            << "every holder of a data set's own region has gone";
        RemoveDataSetSectionFiles(MapDataName);
#endif
        std::error_code ignored;
        fs::remove_all(UpdateFolder, ignored);
    }
    void WriteDataSet(const HostApp& app) {
        SmallDataSet::WriteFixedTables(app.Data());
        WriteHandSetTables(app.Data(), UpdateFolder);
    }
};

// A host to start and hold, with what it must answer and its role.
struct HeldStart {
    const HostApp* App;
    const std::vector<Expected>* Answers;
    const char* Role;
    std::vector<std::string> Environment = {};
};

// Starts each host in turn while the ones before it hold their regions,
// checks its role and answers, then lets all go.
void HoldOneAfterAnother(const std::vector<HeldStart>& starts) {
    std::vector<std::unique_ptr<ChildProcess>> holders;
    for (const HeldStart& start : starts) {
        SCOPED_TRACE(start.App->Folder().string() + " " + start.Role +
                     (start.Environment.empty() ? "" : " " + start.Environment.front()));
        holders.push_back(start.App->Start(Numbers(*start.Answers), true, start.Environment));
        const Outcome outcome = Collect(*holders.back(), true);
        EXPECT_EQ(outcome.Role, start.Role);
        EXPECT_EQ(outcome.Answers, AnswerLines(*start.Answers));
    }
    for (auto& holder : holders) {
        holder->CloseInput();
        EXPECT_EQ(holder->Wait(), 0);
    }
}

TEST_F(SharedRegionTest, CreatorAndAttachedAnswerAlikeAndOnlyTheCreatorResetsTheFlag) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    auto creator = app.Start(Numbers(FixtureAnswers), true);
    const Outcome created = Collect(*creator, true);
    EXPECT_EQ(created.Role, "role creator");
    EXPECT_EQ(created.Answers, AnswerLines(FixtureAnswers));

    {
        // The creator made the flag and holds it, with 0 in it.
        FlagHold flag;
        ASSERT_TRUE(flag.Usable());
        EXPECT_TRUE(flag.Existed());
        EXPECT_EQ(flag.Value(), 0u);
        flag.Set(5);
        auto attached = app.Start(Numbers(FixtureAnswers), false);
        const Outcome outcome = Collect(*attached, false);
        EXPECT_EQ(outcome.Role, "role attached");
        EXPECT_EQ(outcome.Answers, AnswerLines(FixtureAnswers));
        EXPECT_EQ(outcome.Exit, 0);
        EXPECT_EQ(flag.Value(), 5u) << "an attached process leaves the flag alone";
    }
    creator->CloseInput();
    EXPECT_EQ(creator->Wait(), 0);

    // The flag outlives the region while another process holds it; the next
    // creator writes 0 into it and lets it go.
    FlagHold flag;
    ASSERT_TRUE(flag.Usable());
    flag.Set(9);
    auto next = app.Start({"13812345678"}, false);
    const Outcome outcome = Collect(*next, false);
    EXPECT_EQ(outcome.Role, "role creator");
    EXPECT_EQ(flag.Value(), 0u);
}

// The files change while a region is held: a new process answers from its
// own files at once, in a region of that data set's own, which the next
// process of the same files shares; the old holder keeps the old answers.
TEST_F(SharedRegionTest, AProcessWhoseFilesChangedAnswersFromThemAndSharesThem) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    auto creator = app.Start(Numbers(FixtureAnswers), true);
    ASSERT_EQ(Collect(*creator, true).Answers, AnswerLines(FixtureAnswers));

    WriteChangedHandSetTables(app.Data(), UpdateFolder);
    const std::vector<Expected>& changed = ChangedAnswers;
    auto first = app.Start(Numbers(changed), true);
    const Outcome own = Collect(*first, true);
    EXPECT_EQ(own.Role, "role set-creator");
    EXPECT_EQ(own.Answers, AnswerLines(changed));
    auto second = app.Start(Numbers(changed), false);
    const Outcome shared = Collect(*second, false);
    EXPECT_EQ(shared.Role, "role set-attached");
    EXPECT_EQ(shared.Answers, AnswerLines(changed));

    std::string line;
    creator->WriteLine("18000011111");
    ASSERT_TRUE(creator->ReadLine(&line));
    EXPECT_EQ(line, "18000011111\t0\t广东，佛山") << "the first region is as it was";
    for (auto* host : {creator.get(), first.get()}) {
        host->CloseInput();
        EXPECT_EQ(host->Wait(), 0);
    }
}

// Hosts with data sets of their own beside them, while each other's regions
// are held: each answers from its own data, and hosts whose folders hold
// identical copies share one region.
TEST_F(SharedRegionTest, HostsWithOtherDataAnswerFromTheirOwnAndIdenticalCopiesShareOneRegion) {
    HostApp a1(TestHost, TestingLibrary), a2(TestHost, TestingLibrary);
    HostApp b1(TestHost, TestingLibrary), b2(TestHost, TestingLibrary);
    for (const HostApp* a : {&a1, &a2}) WriteDataSet(*a);
    // B: another handset table 13 and no table 15 of its own.
    for (const HostApp* b : {&b1, &b2}) {
        SmallDataSet::WriteFixedTables(b->Data());
        WriteFile(b->Data() / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 1, 0)}));
    }
    const std::vector<Expected> answersOfA = {
        {"13812345678", "广东，深圳"}, {"15123451111", "北京"}, {"075512345678", "广东，深圳"}};
    const std::vector<Expected> answersOfB = {
        {"13812345678", "北京"}, {"15123451111", ""}, {"075512345678", "广东，深圳"}};
    HoldOneAfterAnother({{&a1, &answersOfA, "role creator"},
                         {&b1, &answersOfB, "role set-creator"},
                         {&a2, &answersOfA, "role attached"},
                         {&b2, &answersOfB, "role set-attached"},
                         {&b1, &answersOfB, "role set-attached"}});
}

// An update folder made for another base (its DataSetInfo.txt says which)
// numbers the names otherwise: the base is used alone, and the update once
// it names this base.
TEST_F(SharedRegionTest, AnUpdateFolderMadeForAnotherBaseIsNotMixedWithThisOne) {
    HostApp app(TestHost, TestingLibrary);
    SmallDataSet::WriteFixedTables(app.Data());
    WriteFile(app.Data() / HandSetFile(15), BytesOf(std::vector{HandSet(12345, 1, 0)}));
    WriteFile(UpdateFolder / "ProvinceAndCity.dat",
              ProvinceAndCityTable({{"北京", {"北京"}}, {"广东", {"广州", "深圳", "佛山"}}}));
    WriteFile(UpdateFolder / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 1, 1)}));
    std::string other = Text(FolderPrintByConvention(app.Data()));
    other[31] = other[31] == '0' ? '1' : '0';
    struct Case {
        std::string MadeFor;
        std::vector<Expected> Answers;
    };
    const Case cases[] = {
        {other, {{"13812345678", ""}, {"15123451111", "北京"}}},
        // Used, the update's names apply to the base's records too.
        {Text(FolderPrintByConvention(app.Data())),
         {{"13812345678", "广东，深圳"}, {"15123451111", "广东，广州"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.MadeFor);
        const std::string info = "source=test\nmade-for-base=" + c.MadeFor + "\n";
        WriteFile(UpdateFolder / "DataSetInfo.txt", Bytes(info.begin(), info.end()));
        auto host = app.Start(Numbers(c.Answers), false);
        const Outcome outcome = Collect(*host, false);
        EXPECT_EQ(outcome.Role, "role creator");
        EXPECT_EQ(outcome.Answers, AnswerLines(c.Answers));
    }
}

TEST_F(SharedRegionTest, AttachedProcessesOutliveTheCreatorAndANewRegionFollowsChangedFiles) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    // The flag section stays held after the library is unloaded, as it
    // should: under the leak checker that is a leak by design.
    const std::vector<std::string> keepsTheFlag = {"ASAN_OPTIONS=detect_leaks=0"};
    auto creator = app.Start({}, true, keepsTheFlag);
    EXPECT_EQ(Collect(*creator, true).Role, "role creator");
    auto attached = app.Start({}, true);
    EXPECT_EQ(Collect(*attached, true).Role, "role attached");

    // The creator unloads the library: the region stays for the attached one.
    creator->WriteLine("unload");
    std::string line;
    ASSERT_TRUE(creator->ReadLine(&line));
    EXPECT_EQ(line, "unloaded");
    creator->CloseInput();
    EXPECT_EQ(creator->Wait(), 0);
    auto third = app.Start({"13812345678"}, false);
    const Outcome outcome = Collect(*third, false);
    EXPECT_EQ(outcome.Role, "role attached");
    EXPECT_EQ(outcome.Answers, AnswerLines({{"13812345678", "广东，深圳"}}));

    // The last holder unloads: the section is gone at once, while the flag
    // that the creator made stays with it until that process ends.
    attached->WriteLine("13812345678");
    ASSERT_TRUE(attached->ReadLine(&line));
    attached->WriteLine("unload");
    ASSERT_TRUE(attached->ReadLine(&line));
    EXPECT_EQ(line, "unloaded");
    EXPECT_FALSE(SectionHeld(MapDataName));
    attached->CloseInput();
    EXPECT_EQ(attached->Wait(), 0);

    WriteFile(app.Data() / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 1, 0)}));
    fs::remove(UpdateFolder / HandSetFile(13));
    auto fresh = app.Start({"13812345678"}, false);
    const Outcome rebuilt = Collect(*fresh, false);
    EXPECT_EQ(rebuilt.Role, "role creator");
    EXPECT_EQ(rebuilt.Answers, AnswerLines({{"13812345678", "北京"}}));
}

TEST_F(SharedRegionTest, ACreatorKilledInItsLoadLeavesNobodyHangingOrHalfAnswered) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    TempFolder marks;
    const fs::path mark = marks.Path() / "loading";
    auto creator = app.Start({"13812345678"}, false,
                             {"WHEREABOUTS_TESTING_LOAD_STEP_MS=1000",
                              "WHEREABOUTS_TESTING_LOAD_MARK=" + mark.string()});
    for (int i = 0; i < 3000 && !fs::exists(mark); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(fs::exists(mark)) << "the creator has begun its load";

    // They hold what they get until all have answered.
    std::vector<std::unique_ptr<ChildProcess>> attachers;
    for (int i = 0; i < 3; ++i) attachers.push_back(app.Start(Numbers(FixtureAnswers), true));
    std::this_thread::sleep_for(1500ms);  // they have mapped the half-loaded region
    creator->Kill();
    EXPECT_EQ(creator->Wait(), ChildProcess::KilledExit);

    std::multiset<std::string> roles;
    for (auto& attacher : attachers) {
        const Outcome outcome = Collect(*attacher, true, 20s);
        roles.insert(outcome.Role);
        EXPECT_EQ(outcome.Answers, AnswerLines(FixtureAnswers));
    }
    for (auto& attacher : attachers) {
        attacher->CloseInput();
        EXPECT_EQ(attacher->Wait(), 0);
    }
#ifdef _WIN32
    // A named mapping cannot be replaced while the waiters hold it: the
    // waiters that see the creator gone share a region under their data
    // set's own name. On a loaded machine all of them may start only after
    // the creator died with nobody holding its mapping: they then share a
    // new one under the primary name. Either way one loads, two attach.
    const std::multiset<std::string> own = {"role set-creator", "role set-attached",
                                            "role set-attached"};
    const std::multiset<std::string> primary = {"role creator", "role attached", "role attached"};
    EXPECT_TRUE(roles == own || roles == primary) << ::testing::PrintToString(roles);
#else
    // The first to see the creator gone loads a new region; the others
    // attach to that one.
    EXPECT_EQ(roles.count("role creator"), 1u);
    EXPECT_EQ(roles.count("role attached"), 2u);
#endif
    auto next = app.Start({"13812345678"}, false);
    EXPECT_EQ(Collect(*next, false).Role, "role creator")
        << "the dead creator left no region behind";
}

TEST_F(SharedRegionTest, AFailedLoadIsNotWaitedForByAProcessThatAttachedMeanwhile) {
    // The creator's own base folder lacks AllFileInfo: it plans (from the
    // update copy) but cannot load. A host elsewhere with a whole data set
    // attaches meanwhile and, seeing the failure, loads on its own.
    HostApp broken(TestHost, TestingLibrary), whole(TestHost, TestingLibrary);
    WriteDataSet(broken);
    fs::remove(broken.Data() / "AllFileInfo.dat");
    WriteFile(UpdateFolder / "AllFileInfo.dat", Bytes(sizeof(AllFileInfoRecord), 0));
    WriteDataSet(whole);
    TempFolder marks;
    const fs::path mark = marks.Path() / "loading";
    auto creator = broken.Start({"13812345678"}, false,
                                {"WHEREABOUTS_TESTING_LOAD_STEP_MS=300",
                                 "WHEREABOUTS_TESTING_LOAD_MARK=" + mark.string()});
    for (int i = 0; i < 3000 && !fs::exists(mark); ++i) std::this_thread::sleep_for(2ms);
    ASSERT_TRUE(fs::exists(mark));
    const auto start = std::chrono::steady_clock::now();
    auto attacher = whole.Start(Numbers(FixtureAnswers), false);

    const Outcome failed = Collect(*creator, false);
    EXPECT_EQ(failed.Role, "role none");
    EXPECT_EQ(failed.Answers, AnswerLines({{"13812345678", ""}}));
    const Outcome outcome = Collect(*attacher, false);
    EXPECT_EQ(outcome.Role, "role set-creator");
    EXPECT_EQ(outcome.Answers, AnswerLines(FixtureAnswers));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4500ms)
        << "another data set's region is given up at once, not after the wait";
}

TEST_F(SharedRegionTest, ManyProcessesStartingAtOnceAllAnswerFromOneRegion) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    // They hold the region until all have answered, so one of them creates
    // it and every other attaches.
    std::vector<std::unique_ptr<ChildProcess>> hosts;
    for (int i = 0; i < 16; ++i) hosts.push_back(app.Start(Numbers(FixtureAnswers), true));
    std::multiset<std::string> roles;
    for (auto& host : hosts) {
        const Outcome outcome = Collect(*host, true);
        roles.insert(outcome.Role);
        EXPECT_EQ(outcome.Answers, AnswerLines(FixtureAnswers));
    }
    EXPECT_EQ(roles.count("role creator"), 1u);
    EXPECT_EQ(roles.count("role attached"), 15u);
    for (auto& host : hosts) {
        host->CloseInput();
        EXPECT_EQ(host->Wait(), 0);
    }
}

#ifndef _WIN32  // Linux names are bytes; Windows names are UTF-16 already
TEST_F(SharedRegionTest, AHostInAFolderWhoseNameIsNoUtf8Answers) {
    for (const std::string name : {"caf\xE9", "\xC0\xAF\xED\xA0\x80", "\xE4\xB8\xAD"}) {
        SCOPED_TRACE(::testing::PrintToString(name));
        HostApp app(TestHost, TestingLibrary, name);
        WriteDataSet(app);
        auto host = app.Start(Numbers(FixtureAnswers), false);
        const Outcome outcome = Collect(*host, false);
        EXPECT_EQ(outcome.Role, "role creator");
        EXPECT_EQ(outcome.Answers, AnswerLines(FixtureAnswers));
        EXPECT_EQ(outcome.Exit, 0);
    }
}
#endif

TEST_F(SharedRegionTest, WithoutAPlanThereIsNoSectionAndNoAnswer) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    fs::remove(app.Data() / "CityCode.dat");
    auto host = app.Start({"13812345678"}, true);
    const Outcome outcome = Collect(*host, true);
    EXPECT_EQ(outcome.Role, "role none");
    EXPECT_EQ(outcome.Answers, AnswerLines({{"13812345678", ""}}));
    EXPECT_FALSE(SectionHeld(MapDataName));
    FlagHold flag;
    EXPECT_FALSE(flag.Existed()) << "no flag written without a region";
    host->CloseInput();
    EXPECT_EQ(host->Wait(), 0);
}

// A region whose creator failed, or whose descriptor does not check out, is
// closed again and this process loads the region of its data set under that
// data set's own name. Opening once more changes nothing.
TEST_F(SharedRegionTest, AnUnusableRegionIsLeftForOneUnderTheDataSetsOwnName) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    const std::u16string base = FolderText(app.Data());
    std::copy(base.c_str(), base.c_str() + base.size() + 1, BaseDataDir);

    struct Case {
        const char* What;
        std::uint32_t Marker;
        std::uint32_t State;
    };
    const Case cases[] = {{"failed", DescriptorMarker, RegionFailed},
                          {"complete, but no descriptor of ours", 0x12345678, RegionComplete}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        testing::ResetQueryObject();
        // Another "process" holds a region in that state.
        bool existed = true;
        platform::Section* other = platform::CreateOrOpenSection(MapDataName.c_str(), 8192, &existed);
        ASSERT_NE(other, nullptr);
        ASSERT_FALSE(existed);
        std::size_t size = 0;
        void* view = platform::MapSection(other, platform::SectionAccess::ReadWrite, &size);
        ASSERT_NE(view, nullptr);
        RegionDescriptor* d = DescriptorOf(view, size);
        d->Marker = c.Marker;
        d->DescriptorBytes = sizeof(RegionDescriptor);
        d->State = c.State;

        ASSERT_EQ(OpenDataSet(), 1);
        EXPECT_EQ(CurrentDataSetRole(), DataSetRole::Creator);
        EXPECT_FALSE(CurrentDataSetIdentity().OnPrimarySection);
        EXPECT_EQ(CurrentDataSetIdentity().Primary, PrimaryRegion::Unusable);
        const void* privateView = QueryWhereabouts.ViewBase;
        EXPECT_NE(privateView, view);
        EXPECT_EQ(OpenDataSet(), 1);
        EXPECT_EQ(QueryWhereabouts.ViewBase, privateView);
        char16_t answer[WHEREABOUTS_ANSWER_UNITS];
        EXPECT_EQ(GetWhereabouts(u"15222221111", answer), WHEREABOUTS_ANSWERED);
        EXPECT_EQ(std::u16string(answer), Utf16("广东，广州"));

        testing::ResetQueryObject();
        platform::UnmapSection(other, view);
        platform::CloseSection(other);
    }
}

// A build of another layout version, with the same data files, left its
// region under the primary name: complete with the fingerprint that build
// takes of these files, or still under load. This process neither uses it
// nor waits for it, and answers from a region of its own data set.
TEST_F(SharedRegionTest, ARegionOfAnotherLayoutVersionIsNeitherUsedNorWaitedFor) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    const std::u16string base = FolderText(app.Data());
    std::copy(base.c_str(), base.c_str() + base.size() + 1, BaseDataDir);
    const std::uint32_t other = RegionLayoutVersion + 1;

    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "complete" : "under load");
        testing::ResetQueryObject();
        ASSERT_TRUE(BeginDataReading(platform::MonotonicMilliseconds() + 1000));
        ASSERT_NE(PlanDataSetFromReading(), 0u);
        const Fingerprint theirs = ReadingRegionFingerprint(other);
        EXPECT_FALSE(theirs == ReadingRegionFingerprint());
        EndDataReading();
        const std::uint32_t bytes = static_cast<std::uint32_t>(PlannedSectionBytes());
        bool existed = true;
        platform::Section* section = platform::CreateOrOpenSection(MapDataName.c_str(), bytes, &existed);
        ASSERT_NE(section, nullptr);
        ASSERT_FALSE(existed);
        std::size_t size = 0;
        void* view = platform::MapSection(section, platform::SectionAccess::ReadWrite, &size);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(LoadAndPublishRegion(view, size), 1);
        testing::ResetQueryObject(testing::HeldRegion::Forget);
        RegionDescriptor* d = DescriptorOf(view, size);
        d->LayoutVersion = other;
        d->DataPrint[0] = static_cast<std::uint32_t>(theirs.High);
        d->DataPrint[1] = static_cast<std::uint32_t>(theirs.High >> 32);
        d->DataPrint[2] = static_cast<std::uint32_t>(theirs.Low);
        d->DataPrint[3] = static_cast<std::uint32_t>(theirs.Low >> 32);
        if (complete)
            platform::EndSectionLoad(section);
        else
            d->State = RegionLoading;  // and its loader lives: this process

        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(OpenDataSet(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms) << "not waited for";
        EXPECT_EQ(CurrentDataSetRole(), DataSetRole::Creator);
        EXPECT_FALSE(CurrentDataSetIdentity().OnPrimarySection);
        EXPECT_EQ(CurrentDataSetIdentity().Primary, PrimaryRegion::OtherData);
        char16_t answer[WHEREABOUTS_ANSWER_UNITS];
        EXPECT_EQ(GetWhereabouts(u"15222221111", answer), WHEREABOUTS_ANSWERED);
        EXPECT_EQ(std::u16string(answer), Utf16("广东，广州"));

        testing::ResetQueryObject();
        platform::UnmapSection(section, view);
        platform::CloseSection(section);
    }
}

#ifndef _WIN32
// A creator that cannot read one of its tables builds its region without
// it, and says so by its fingerprint: a process that can read every table
// answers from all of them, in a region of its own data set.
TEST_F(SharedRegionTest, ARegionWithoutATableItsCreatorCouldNotReadIsNotSharedWithCompleteOnes) {
    if (!UnprivilegedHosts::Possible(TestingLibrary, UpdateFolder))
        GTEST_SKIP() << "as root this needs setpriv and a build tree that the user nobody can read";
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    const UnprivilegedHosts hosts(app);
    const fs::path table = app.Data() / HandSetFile(13);
    fs::permissions(table, fs::perms::none);
    auto partial = hosts.Start({"13812345678", "15222221111"}, true);
    const Outcome without = Collect(*partial, true);
    EXPECT_EQ(without.Role, "role creator");
    EXPECT_EQ(without.Answers, AnswerLines({{"13812345678", ""}, {"15222221111", "广东，广州"}}))
        << "the base table 13 is missing, the rest is there";

    fs::permissions(table, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    std::vector<std::unique_ptr<ChildProcess>> complete;
    for (const char* role : {"role set-creator", "role set-attached"}) {
        complete.push_back(hosts.Start(Numbers(FixtureAnswers), true));
        const Outcome outcome = Collect(*complete.back(), true);
        EXPECT_EQ(outcome.Role, role);
        EXPECT_EQ(outcome.Answers, AnswerLines(FixtureAnswers));
    }
    complete.push_back(std::move(partial));
    for (auto& host : complete) {
        host->CloseInput();
        EXPECT_EQ(host->Wait(), 0);
    }
}

// A table is changed in place (an editor's save, a cp over it) between two
// steps of a creator's load, and changed back once the load is done. The
// region holds what the load read: it is never served to a process under
// the old content's fingerprint, and it is served to one whose files hold
// what was read. (On Windows the creator holds its files open without
// sharing them for writing, so no table can change under its load.)
TEST_F(SharedRegionTest, ATableChangedDuringTheLoadIsServedOnlyUnderWhatWasRead) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    // The table that the load takes after each step: handset tables 13, 15
    // and 18 (update only), then the fixed tables in region order.
    const std::pair<int, fs::path> nextTable[] = {
        {1, app.Data() / HandSetFile(15)},        {2, UpdateFolder / HandSetFile(18)},
        {3, app.Data() / "CompanyAndCard.dat"},   {4, app.Data() / "CountryCode.dat"},
        {5, app.Data() / "CountryName.dat"},      {6, app.Data() / "CityCode.dat"},
        {7, app.Data() / "ProvinceAndCity.dat"},  {8, app.Data() / "AllFileInfo.dat"}};
    for (const auto& [step, file] : nextTable) {
        SCOPED_TRACE("changed after step " + std::to_string(step) + ": " + file.string());
        const Bytes original = ReadFile(file);
        auto creator = app.Start({}, true,
                                 {"WHEREABOUTS_TESTING_LOAD_EDIT=" + std::to_string(step) + ":0:" +
                                  file.string()});
        ASSERT_EQ(Collect(*creator, true).Role, "role creator");
        const Bytes read = ReadFile(file);
        ASSERT_NE(read, original) << "the table was changed during the load";

        WriteFile(file, original);
        auto old = app.Start(Numbers(FixtureAnswers), false);
        const Outcome fromOld = Collect(*old, false);
        EXPECT_EQ(fromOld.Role, "role set-creator") << "not the region of the changed table";
        EXPECT_EQ(fromOld.Answers, AnswerLines(FixtureAnswers));

        WriteFile(file, read);
        auto same = app.Start({"13812345678"}, false);
        EXPECT_EQ(Collect(*same, false).Role, "role attached") << "files as the load read them";
        WriteFile(file, original);
        creator->CloseInput();
        EXPECT_EQ(creator->Wait(), 0);
    }
}

#ifndef _WIN32
// The modification time of a file set back to what it was, as `touch -d`
// sets it; its change time the system sets anew.
void SetModified(const fs::path& file, const struct timespec& modified) {
    const struct timespec times[2] = {modified, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

struct timespec ModifiedOf(const fs::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mtim;
}

// A region whose files had been left alone for longer than the trust margin
// before its creator read them is taken by an attacher with the very same
// files without reading them; any change to them since (the same size and
// modification time kept, as an in-place rewrite or `touch -d` keeps them),
// and files written too shortly before the reading, make an attacher read
// and fingerprint its files, and answer from what they hold now.
TEST_F(SharedRegionTest, SettledFilesAreTrustedByTheirIdentityAndChangedOnesAreRead) {
    // The 13 block of 13812345678 in another city: the same size.
    const Bytes changed13 = BytesOf(std::vector{HandSet(80000, 0, 2), HandSet(81234, 0, 0)});
    const std::vector<Expected> changedAnswers = {{"13812345678", "广东，广州"}, {"13800001111", "广东，佛山"}};
    struct Change {
        const char* What;
        std::function<void(const fs::path& data)> Make;
        std::vector<Expected> Answers;
    };
    const Change changes[] = {
        {"a table rewritten in place, its size and modification time kept",
         [&](const fs::path& data) {
             const auto modified = ModifiedOf(data / HandSetFile(13));
             WriteFile(data / HandSetFile(13), changed13);
             SetModified(data / HandSetFile(13), modified);
         },
         changedAnswers},
        {"a table replaced by another file of the same size and modification time",
         [&](const fs::path& data) {
             const auto modified = ModifiedOf(data / HandSetFile(13));
             WriteFile(data / "new.tmp", changed13);
             SetModified(data / "new.tmp", modified);
             fs::rename(data / "new.tmp", data / HandSetFile(13));
         },
         changedAnswers},
        {"a table added",
         [](const fs::path& data) { WriteFile(data / HandSetFile(15), BytesOf(std::vector{HandSet(12345, 1, 0)})); },
         {{"15123451111", "北京"}, {"13812345678", "广东，深圳"}}},
    };
    std::vector<std::unique_ptr<HostApp>> apps;
    for (std::size_t i = 0; i < std::size(changes) + 1; ++i) {
        apps.push_back(std::make_unique<HostApp>(TestHost, TestingLibrary));
        WriteSmallDataSet(apps.back()->Data());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(TrustMarginSeconds * 1000 + 300));
    auto attach = [](const HostApp& app, const std::vector<Expected>& expected) {
        std::vector<std::string> args = Numbers(expected);
        args.insert(args.begin(), "--vouched");
        auto host = app.Start(args, false);
        Outcome outcome = Collect(*host, false);
        EXPECT_EQ(outcome.Answers, AnswerLines(expected));
        return outcome.Role;
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(changes[i].What);
        const HostApp& app = *apps[i];
        auto creator = app.Start({}, true);
        ASSERT_EQ(Collect(*creator, true).Role, "role creator");
        EXPECT_EQ(attach(app, SmallAnswers), "role attached vouched");
        changes[i].Make(app.Data());
        EXPECT_EQ(attach(app, changes[i].Answers), "role set-creator read");
        creator->CloseInput();
        EXPECT_EQ(creator->Wait(), 0);
    }
    // Files written just before the reading are not trusted, and a table
    // written again right after it, its size and time kept, within the
    // same tick of the file system's clock perhaps, is read.
    const HostApp& fresh = *apps.back();
    WriteSmallDataSet(fresh.Data());
    auto creator = fresh.Start({}, true);
    ASSERT_EQ(Collect(*creator, true).Role, "role creator");
    EXPECT_EQ(attach(fresh, SmallAnswers), "role attached read");
    changes[0].Make(fresh.Data());
    EXPECT_EQ(attach(fresh, changedAnswers), "role set-creator read");
    creator->CloseInput();
    EXPECT_EQ(creator->Wait(), 0);
}
#endif

// The update folder is exchanged for another one in one step, over and over,
// while processes start: each answers wholly from one of the two, never from
// one folder's handset records and the other's names.
TEST_F(SharedRegionTest, AnUpdateFolderExchangedWhileProcessesStartIsNeverReadHalfAndHalf) {
    HostApp app(TestHost, TestingLibrary);
    SmallDataSet::WriteFixedTables(app.Data());
    WriteFile(app.Data() / HandSetFile(15), BytesOf(std::vector{HandSet(12345, 1, 0)}));
    const fs::path other = UpdateFolder.parent_path().string() + ".other";
    std::error_code ignored;
    fs::remove_all(other, ignored);
    // A: the names as the base numbers them; B: numbered the other way round.
    WriteFile(UpdateFolder / "ProvinceAndCity.dat", ProvinceAndCityTable(SmallDataSet::Provinces()));
    WriteFile(UpdateFolder / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 0, 1)}));
    WriteFile(other / "ProvinceAndCity.dat",
              ProvinceAndCityTable({{"北京", {"北京"}}, {"广东", {"广州", "深圳", "佛山"}}}));
    WriteFile(other / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 1, 2)}));
    const std::vector<Expected> fromA = {{"13812345678", "广东，深圳"}, {"15123451111", "北京"}};
    const std::vector<Expected> fromB = {{"13812345678", "广东，佛山"}, {"15123451111", "广东，广州"}};

    std::atomic<bool> stop{false};
    std::atomic<int> exchanges{0};
    std::thread exchanger([&] {
        const std::string a = UpdateFolder.parent_path().string(), b = other.string();
        while (!stop) {
            if (::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), 2 /* exchange */) == 0)
                ++exchanges;
            std::this_thread::sleep_for(200us);
        }
    });
    int mixed = 0, starts = 0;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<ChildProcess>> hosts;
        for (int i = 0; i < 8; ++i)
            hosts.push_back(app.Start(Numbers(fromA), false, {"WHEREABOUTS_TESTING_LOAD_STEP_MS=1"}));
        for (auto& host : hosts) {
            const Outcome outcome = Collect(*host, false);
            ++starts;
            if (outcome.Answers != AnswerLines(fromA) && outcome.Answers != AnswerLines(fromB)) {
                ++mixed;
                ADD_FAILURE() << outcome.Role << " " << ::testing::PrintToString(outcome.Answers);
            }
        }
    }
    stop = true;
    exchanger.join();
    EXPECT_GT(exchanges.load(), 100) << "the folders were exchanged while processes started";
    EXPECT_EQ(mixed, 0) << "of " << starts << " starts";
    fs::remove_all(other, ignored);
}
#endif

#ifdef _WIN32
// Held for a moment while a process opens the data set: it waits for the
// file and loads, or attaches to, the whole data set.
TEST_F(SharedRegionTest, AFileHeldWithoutSharingForAMomentIsWaitedFor) {
    struct Case {
        const char* File;
        bool RegionHeld;  // a complete region is held meanwhile
    };
    for (const Case c : {Case{"HandSetCode_13.dat", false}, Case{"CityCode.dat", false},
                         Case{"CityCode.dat", true}}) {
        SCOPED_TRACE(std::string(c.File) + (c.RegionHeld ? " while a region is held" : ""));
        HostApp app(TestHost, TestingLibrary);
        WriteDataSet(app);
        std::unique_ptr<ChildProcess> holder;
        if (c.RegionHeld) {
            holder = app.Start({}, true);
            ASSERT_EQ(Collect(*holder, true).Role, "role creator");
        }
        ExclusiveHold hold(app.Data() / c.File);
        ASSERT_TRUE(hold.Held());
        auto host = app.Start(Numbers(FixtureAnswers), false);
        std::this_thread::sleep_for(500ms);
        hold.Release();
        const Outcome outcome = Collect(*host, false);
        EXPECT_EQ(outcome.Role, c.RegionHeld ? "role attached" : "role creator");
        EXPECT_EQ(outcome.Answers, AnswerLines(FixtureAnswers));
        if (holder) {
            holder->CloseInput();
            EXPECT_EQ(holder->Wait(), 0);
        }
    }
}

// Held for longer than a load waits: the creator gives the file up, and its
// region, which lacks the table, is not shared with a process that can
// read every file.
TEST_F(SharedRegionTest, AFileHeldWithoutSharingForLongIsGivenUpAndItsRegionNotShared) {
    HostApp app(TestHost, TestingLibrary);
    WriteDataSet(app);
    ExclusiveHold hold(app.Data() / HandSetFile(13));
    ASSERT_TRUE(hold.Held());
    const auto start = std::chrono::steady_clock::now();
    auto partial = app.Start({"13812345678", "15222221111"}, true);
    const Outcome without = Collect(*partial, true);
    EXPECT_EQ(without.Role, "role creator");
    EXPECT_EQ(without.Answers, AnswerLines({{"13812345678", ""}, {"15222221111", "广东，广州"}}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms + 3000ms) << "about 2 s of waiting";
    hold.Release();
    auto complete = app.Start(Numbers(FixtureAnswers), false);
    const Outcome outcome = Collect(*complete, false);
    EXPECT_EQ(outcome.Role, "role set-creator");
    EXPECT_EQ(outcome.Answers, AnswerLines(FixtureAnswers));
    partial->CloseInput();
    EXPECT_EQ(partial->Wait(), 0);
}

// The update folder is replaced by a new one, over and over, while processes
// start: each answers wholly from one of the two data sets the folders take
// turns to hold (or from neither, with the base alone or no answer while it
// is away or keeps changing), never from one folder's records and the
// other's names. Each replacement is a new folder, as an updater makes it:
// Windows opens files by path, so a reading can be told that its folder
// changed, but not that it was moved away and the same folder moved back.
TEST_F(SharedRegionTest, AnUpdateFolderExchangedWhileProcessesStartIsNeverReadHalfAndHalf) {
    HostApp app(TestHost, TestingLibrary);
    SmallDataSet::WriteFixedTables(app.Data());
    WriteFile(app.Data() / HandSetFile(15), BytesOf(std::vector{HandSet(12345, 1, 0)}));
    const fs::path update = UpdateFolder.parent_path();
    const fs::path fresh = update.string() + ".new", retired = update.string() + ".old";
    std::error_code ignored;
    fs::remove_all(fresh, ignored);
    fs::remove_all(retired, ignored);
    fs::create_directories(retired);
    // A: the names as the base numbers them; B: numbered the other way round.
    const auto writeA = [](const fs::path& folder) {
        WriteFile(folder / "ProvinceAndCity.dat", ProvinceAndCityTable(SmallDataSet::Provinces()));
        WriteFile(folder / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 0, 1)}));
    };
    const auto writeB = [](const fs::path& folder) {
        WriteFile(folder / "ProvinceAndCity.dat",
                  ProvinceAndCityTable({{"北京", {"北京"}}, {"广东", {"广州", "深圳", "佛山"}}}));
        WriteFile(folder / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 1, 2)}));
    };
    writeA(update);
    const std::vector<std::vector<std::string>> whole = {
        AnswerLines({{"13812345678", "广东，深圳"}, {"15123451111", "北京"}}),
        AnswerLines({{"13812345678", "广东，佛山"}, {"15123451111", "广东，广州"}}),
        AnswerLines({{"13812345678", ""}, {"15123451111", "北京"}}),  // the base alone
        AnswerLines({{"13812345678", ""}, {"15123451111", ""}})};

    std::atomic<bool> stop{false};
    std::atomic<int> exchanges{0};
    std::thread exchanger([&] {
        for (int n = 1; !stop; ++n) {
            std::error_code error;
            fs::remove_all(fresh, error);
            if (n % 2 == 1) writeB(fresh); else writeA(fresh);
            const fs::path away = retired / std::to_string(n);
            if (::MoveFileW(update.wstring().c_str(), away.wstring().c_str()) &&
                ::MoveFileW(fresh.wstring().c_str(), update.wstring().c_str()))
                ++exchanges;
            std::this_thread::sleep_for(2ms);
        }
    });
    int mixed = 0, starts = 0;
    for (int round = 0; round < 10; ++round) {
        std::vector<std::unique_ptr<ChildProcess>> hosts;
        for (int i = 0; i < 6; ++i)
            hosts.push_back(app.Start({"13812345678", "15123451111"}, false,
                                      {"WHEREABOUTS_TESTING_LOAD_STEP_MS=1"}));
        for (auto& host : hosts) {
            const Outcome outcome = Collect(*host, false);
            ++starts;
            if (std::find(whole.begin(), whole.end(), outcome.Answers) == whole.end()) {
                ++mixed;
                ADD_FAILURE() << outcome.Role << " " << ::testing::PrintToString(outcome.Answers);
            }
        }
    }
    stop = true;
    exchanger.join();
    EXPECT_GT(exchanges.load(), 10) << "the folders were exchanged while processes started";
    EXPECT_EQ(mixed, 0) << "of " << starts << " starts";
    for (const fs::path& folder : {fresh, retired}) fs::remove_all(folder, ignored);
    fs::create_directories(update, ignored);
}
#endif

// (On Windows the real DLL has process tests of its own.)
#ifndef _WIN32
// A library installed in a prefix of its own, PREFIX/lib, with the data set
// installed with it.
class InstalledLibrary {
public:
    InstalledLibrary() {
        fs::create_directories(folder_.Path() / "lib");
        fs::copy_file(TestingLibrary, Library());
        fs::create_directories(Data());
    }
    std::string Library() const { return (folder_.Path() / "lib" / "libwhereabouts.so.0").string(); }
    fs::path Data() const {
        return (folder_.Path() / "lib" / WHEREABOUTS_LIBRARY_TO_DATA_DIR / "TelCodeData").lexically_normal();
    }

private:
    TempFolder folder_;
};

const std::vector<Expected> FixedTableAnswers = {
    {"13812345678", ""}, {"075512345678", "广东，深圳"}, {"+442071234567", "英国"}};

TEST_F(SharedRegionTest, AHostWithoutDataOfItsOwnAnswersFromTheDataInstalledWithTheLibrary) {
    InstalledLibrary installed;
    SmallDataSet::WriteFixedTables(installed.Data());
    WriteHandSetTables(installed.Data(), UpdateFolder);
    HostApp app(TestHost, installed.Library());
    fs::remove_all(app.Data());
    auto host = app.Start(Numbers(FixtureAnswers), false);
    const Outcome outcome = Collect(*host, false);
    EXPECT_EQ(outcome.Role, "role creator");
    EXPECT_EQ(outcome.Answers, AnswerLines(FixtureAnswers));
}

TEST_F(SharedRegionTest, AHostWithDataOfItsOwnAnswersFromItsOwnNotTheInstalledData) {
    InstalledLibrary installed;
    SmallDataSet::WriteFixedTables(installed.Data());
    WriteHandSetTables(installed.Data(), installed.Data() / "unused");
    HostApp app(TestHost, installed.Library());
    SmallDataSet::WriteFixedTables(app.Data());  // no handset tables
    auto host = app.Start(Numbers(FixedTableAnswers), false);
    const Outcome outcome = Collect(*host, false);
    EXPECT_EQ(outcome.Role, "role creator");
    EXPECT_EQ(outcome.Answers, AnswerLines(FixedTableAnswers));
}

// Folders named in the environment: processes of one base with other
// update folders answer from their own updates at the same time, each in
// the region of its own data, which later processes of the same folders
// share; a base folder named there wins over the one beside the host.
TEST_F(SharedRegionTest, FoldersFromTheEnvironmentGiveEachProcessItsOwnDataAtTheSameTime) {
    HostApp app(TestHost, TestingLibrary);
    TempFolder updates;
    const fs::path first = updates.Path() / "first", second = updates.Path() / "second";
    SmallDataSet::WriteFixedTables(app.Data());
    WriteHandSetTables(app.Data(), first);
    fs::create_directories(second);
    fs::copy(first, second);
    WriteChangedHandSetTables(updates.Path() / "unused", second);
    const std::vector<Expected> answersOfSecond = {
        {"13111111111", "北京"}, {"18000011111", ""}, {"13812345678", "广东，深圳"}};
    const std::vector<Expected> answersOfBase = {
        {"13800001111", "广东，广州"}, {"13900001111", "北京"}, {"18000011111", ""}};
    const std::string useFirst = "WHEREABOUTS_UPDATE_DIR=" + first.string();
    // Without the separator at its end, which the library adds.
    const std::string useSecond = "WHEREABOUTS_UPDATE_DIR=" + second.string();

    HostApp elsewhere(TestHost, TestingLibrary);
    fs::remove_all(elsewhere.Data());
    SmallDataSet::WriteFixedTables(elsewhere.Data());  // not read: the environment names app's
    HoldOneAfterAnother({
        {&app, &FixtureAnswers, "role creator", {useFirst}},
        {&app, &answersOfSecond, "role set-creator", {useSecond}},
        {&app, &FixtureAnswers, "role attached", {useFirst}},
        {&elsewhere, &answersOfSecond, "role set-attached",
         {useSecond, "WHEREABOUTS_DATA_DIR=" + app.Data().string()}},
        // Empty counts as not given: the default update folder, which is empty.
        {&app, &answersOfBase, "role set-creator", {"WHEREABOUTS_UPDATE_DIR="}},
    });
}

// The library as shipped, under its own section name, from the data set
// beside the executable (the default update folder does not exist here).
TEST(SharedRegionRealLibrary, AnswersFromTheDataBesideTheExecutable) {
    const std::u16string realName = u"WhereaboutsMapData";
    if (SectionHeld(realName))
        GTEST_SKIP() << "another program holds the real region; its answers are not this data set's";
    HostApp app(TestHost, RealLibrary);
    SmallDataSet::WriteFixedTables(app.Data());
    WriteHandSetTables(app.Data(), app.Data() / "unused");
    auto host = app.Start({"13812345678", "075512345678", "+442071234567"}, true);
    const Outcome outcome = Collect(*host, true);
    EXPECT_EQ(outcome.Role, "role unknown");
    EXPECT_EQ(outcome.Answers, AnswerLines({{"13812345678", "广东，深圳"},
                                            {"075512345678", "广东，深圳"},
                                            {"+442071234567", "英国"}}));
    EXPECT_TRUE(SectionHeld(realName));
    host->CloseInput();
    EXPECT_EQ(host->Wait(), 0);
    EXPECT_FALSE(SectionHeld(realName));
    RemoveSectionFiles(realName);
    RemoveSectionFiles(u"WhereaboutsUpdFlag");
}
#endif

}  // namespace
}  // namespace whereabouts
