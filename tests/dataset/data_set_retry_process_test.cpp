// A process whose opening met a moment's fault (a folder away, a table that
// could not be read) opens the data set again on a later call, and answers
// from the whole data set once the fault is gone. Real hosts of the test
// library, as in shared_region_process_test.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/folder_exchange.h"
#include "host_fixture.h"
#include "process_test_programs.h"
#include "run_section_names.h"

namespace whereabouts {
namespace {

using namespace fixture;
using namespace std::chrono_literals;

// The update folder itself, as a name to move.
const fs::path Update = UpdateFolder.parent_path();

// The name the data tool gives a folder it moves aside to put another in
// its place (folder_exchange.h), with a suffix of this test's.
fs::path MovedAside(const fs::path& folder, const std::string& suffix) {
    return folder.parent_path() / ("." + folder.filename().string() + MovedAsideMarkUtf8 + suffix);
}

class DataSetRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        fs::create_directories(Update);
    }
    void TearDown() override {
        EXPECT_FALSE(SectionHeld(MapDataName)) << "every holder has gone";
        Clean();
    }
    static void Clean() {
        RemoveSectionFiles(MapDataName);
        RemoveSectionFiles(UpdFlagName);
#ifndef _WIN32
        RemoveDataSetSectionFiles(MapDataName);
#endif
        std::error_code ignored;
        fs::remove_all(Update, ignored);
    }
};

// A folder is away when a host starts and back 0.5 s later. Moved away by
// hand, the host has no data set (or none of the update) at first, and
// answers from the whole one within a few seconds of its return; moved
// aside by the data tool's exchange, the host's load waits for it.
TEST_F(DataSetRetryTest, AHostStartedWhileAFolderIsAwayAnswersFromItOnceItIsBack) {
    struct Case {
        const char* What;
        bool Base;       // the base folder, else the update folder
        bool Exchange;   // the data tool's moved-aside folder stands beside it
        const char* Role;
    };
    const Case cases[] = {
        {"the base folder moved away", true, false, "role none"},
        {"the base folder in an exchange", true, true, "role creator"},
        {"the update folder in an exchange", false, true, "role creator"},
    };
    // 18 is a table of the update folder alone.
    const Expected whole{"18000011111", "广东，佛山"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        HostApp app(TestHost, TestingLibrary);
        SmallDataSet::WriteFixedTables(app.Data());
        WriteHandSetTables(app.Data(), Update);
        const fs::path folder = c.Base ? app.Data() : Update;
        const fs::path away = folder.string() + ".away", aside = MovedAside(folder, "test");
        fs::rename(folder, away);
        if (c.Exchange) fs::create_directory(aside);
        std::thread back([&] {
            std::this_thread::sleep_for(500ms);
            fs::rename(away, folder);
        });
        const auto start = std::chrono::steady_clock::now();
        auto host = app.Start({}, true);
        const Outcome outcome = Collect(*host, true);
        back.join();
        EXPECT_EQ(outcome.Role, c.Role);
        const std::chrono::milliseconds took = AnswerWithin(*host, whole, 5s);
        EXPECT_GE(took.count(), 0) << "answers from the whole data set";
        if (c.Exchange) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms) << "the load waited";
            EXPECT_LT(took, 100ms) << "from its first call";
        }
        host->CloseInput();
        EXPECT_EQ(host->Wait(), 0);
        std::error_code ignored;
        fs::remove(aside, ignored);
    }
}

// A table that cannot be read when a host starts (held open without
// sharing on Windows, past the two seconds the load waits; without
// permission elsewhere) is missing from its answers only until it can be
// read again: its prefix comes back in the same process.
TEST_F(DataSetRetryTest, ATableThatCouldNotBeReadComesBackInTheSameProcess) {
    HostApp app(TestHost, TestingLibrary);
    SmallDataSet::WriteFixedTables(app.Data());
    WriteHandSetTables(app.Data(), Update);
    const fs::path table = app.Data() / HandSetFile(13);
#ifdef _WIN32
    ExclusiveHold hold(table);
    ASSERT_TRUE(hold.Held());
    auto host = app.Start({"13812345678", "15222221111"}, true);
#else
    if (!UnprivilegedHosts::Possible(TestingLibrary, Update))
        GTEST_SKIP() << "as root this needs setpriv and a build tree that the user nobody can read";
    const UnprivilegedHosts hosts(app);
    fs::permissions(table, fs::perms::none);
    auto host = hosts.Start({"13812345678", "15222221111"}, true);
#endif
    const Outcome without = Collect(*host, true);
    EXPECT_EQ(without.Role, "role creator");
    EXPECT_EQ(without.Answers, AnswerLines({{"13812345678", ""}, {"15222221111", "广东，广州"}}));

    // Free again 4 s after the start: the host has been trying meanwhile.
    std::this_thread::sleep_for(4s - without.Took);
#ifdef _WIN32
    hold.Release();
#else
    fs::permissions(table, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
#endif
    EXPECT_GE(AnswerWithin(*host, {"13812345678", "广东，深圳"}, 10s).count(), 0);
    host->CloseInput();
    EXPECT_EQ(host->Wait(), 0);
}

// The data tool's exchange where folders cannot be exchanged in one step:
// the data folder is moved aside and another moved in, over and over, at
// intervals from 0.3 s down to 5 ms, while 150 hosts start. No host
// answers from a mix of the two data sets, and none is left without
// answers (one that started while the folder kept changing answers on a
// later call).
TEST_F(DataSetRetryTest, HostsStartingWhileTheDataToolExchangesTheirDataFolderAllAnswer) {
    HostApp app(TestHost, TestingLibrary);
    const fs::path data = app.Data();
    const fs::path spare = data.string() + ".spare";
    // A and B number the provinces the other way round: a handset table of
    // one read with the names of the other answers neither.
    const auto write = [](const fs::path& folder, bool b) {
        SmallDataSet::WriteFixedTables(folder);
        if (b)
            WriteFile(folder / "ProvinceAndCity.dat",
                      ProvinceAndCityTable({{"北京", {"北京"}}, {"广东", {"广州", "深圳", "佛山"}}}));
        WriteFile(folder / HandSetFile(13), BytesOf(std::vector{b ? HandSet(81234, 1, 2) : HandSet(81234, 0, 1)}));
    };
    write(data, false);
    write(spare, true);
    const std::vector<std::string> whole = {AnswerLines({{"13812345678", "广东，深圳"}}).front(),
                                            AnswerLines({{"13812345678", "广东，佛山"}}).front()};

    std::atomic<bool> stop{false};
    std::atomic<int> exchanges{0}, interval{300};
    std::thread exchanger([&] {
        for (int n = 0; !stop; ++n) {
            // The data tool's steps: the folder in place aside, the new one
            // in, the old one gone (here: kept as the next new one). The
            // moment between the two moves is drawn out a little, as a
            // slower machine draws it out.
            const fs::path aside = MovedAside(data, std::to_string(n));
            std::error_code failed;
            fs::rename(data, aside, failed);
            if (failed) {  // a host holds a file of it open (Windows)
                std::this_thread::sleep_for(1ms);
                continue;
            }
            std::this_thread::sleep_for(2ms);
            fs::rename(spare, data, failed);
            if (failed) {
                fs::rename(aside, data, failed);
                continue;
            }
            ++exchanges;
            // The old folder is the next new one once no host holds a file of it.
            while (!stop) {
                fs::rename(aside, spare, failed);
                if (!failed) break;
                std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(interval.load()));
        }
    });
    // 5 batches of 10 at each interval, the next batch at another moment
    // of the exchanges.
    const int intervals[] = {300, 50, 5};
    const StartedHosts hosts = StartHostsWhileDataChanges(
        app, 15, 10, "13812345678", whole,
        [&](int batch) {
            const int every = intervals[batch / 5];
            if (batch + 1 < 15) interval = intervals[(batch + 1) / 5];
            std::this_thread::sleep_for(std::chrono::milliseconds(every * 7 / 10));
        },
        [&] {
            stop = true;
            exchanger.join();
        });
    if (!fs::exists(data)) fs::rename(spare, data);
    EXPECT_GE(exchanges.load(), 8) << "the folder was exchanged while hosts started";
    EXPECT_EQ(hosts.Mixed, 0) << "of " << hosts.Starts << " hosts";
    EXPECT_EQ(hosts.Unanswered, 0) << "of " << hosts.Starts << " hosts";
}

}  // namespace
}  // namespace whereabouts
