// Putting an update folder in place while hosts start: the data tool's
// install, over and over with two update folders in turn, against hosts of
// the test library. Every host answers, from one whole update folder.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "host_fixture.h"
#include "process_test_programs.h"
#include "run_section_names.h"

namespace whereabouts {
namespace {

using namespace fixture;
using namespace std::chrono_literals;

#ifdef _WIN32
// Fewer starts: a process starts slowly under wine.
constexpr int HostStarts = 150;
#else
constexpr int HostStarts = 800;
#endif
// The update folder itself, as a name to put in place.
const fs::path Update = UpdateFolder.parent_path();

TEST(UpdateInstall, HostsStartingWhileUpdatesAreInstalledAnswerFromOneWholeUpdate) {
    RemoveSectionFiles(MapDataName);
    RemoveSectionFiles(UpdFlagName);
    std::error_code ignored;
    fs::remove_all(Update, ignored);
    HostApp app(TestHost, TestingLibrary);
    SmallDataSet::WriteFixedTables(app.Data());
    // Two updates made for the base: A and B name the cities of 广东 in
    // another order and number their block to match, so that each answers
    // 广东，深圳, and a block of one read with the names of the other answers
    // 广东，佛山.
    const TempFolder updates;
    const fs::path a = updates.Path() / "a", b = updates.Path() / "b";
    const std::string info = "made-for-base=" + Text(FolderPrintByConvention(app.Data())) + "\n";
    for (const fs::path& folder : {a, b}) {
        const bool isB = folder == b;
        WriteFile(folder / "ProvinceAndCity.dat",
                  ProvinceAndCityTable({{"广东", {"广州", isB ? "佛山" : "深圳", isB ? "深圳" : "佛山"}},
                                        {"北京", {"北京"}}}));
        WriteFile(folder / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 0, isB ? 2 : 1)}));
        WriteFile(folder / "DataSetInfo.txt", Bytes(info.begin(), info.end()));
    }
    const auto install = [&](const fs::path& update) {
        ChildProcess tool(DataTool, {"install", update.string(), Update.string(), "--base", app.Data().string()});
        const std::vector<std::string> printed = tool.ReadAll();
        const int status = tool.Wait();
        EXPECT_EQ(status, 0) << ::testing::PrintToString(printed);
        return status == 0;
    };
    ASSERT_TRUE(install(a));

    std::atomic<bool> stop{false};
    std::atomic<int> installs{0};
    std::thread installer([&] {
        for (int n = 1; !stop; ++n)
            if (install(n % 2 == 0 ? a : b)) ++installs;
    });
    const std::string whole = "13812345678\t0\t广东，深圳", none = "13812345678\t2\t";
    int mixed = 0, unanswered = 0;
    for (int started = 0; started < HostStarts;) {
        std::vector<std::unique_ptr<ChildProcess>> hosts;
        for (int i = 0; i < 16 && started < HostStarts; ++i, ++started)
            hosts.push_back(app.Start({}, true));
        for (auto& host : hosts) {
            Collect(*host, true);
            // Its first answer, asked for until it comes or 5 s pass: one
            // that started while the folder kept changing tries again.
            std::string line;
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            do {
                host->WriteLine("13812345678");
                if (!host->ReadLine(&line) || line != none) break;
                std::this_thread::sleep_for(100ms);
            } while (std::chrono::steady_clock::now() < deadline);
            if (line == none) {
                ++unanswered;
            } else if (line != whole) {
                ++mixed;
                ADD_FAILURE() << line;
            }
            host->CloseInput();
            host->Wait();
        }
    }
    stop = true;
    installer.join();
    EXPECT_GT(installs.load(), 10) << "updates were installed while hosts started";
    EXPECT_EQ(mixed, 0) << "of " << HostStarts << " starts";
    EXPECT_EQ(unanswered, 0) << "of " << HostStarts << " starts";
    fs::remove_all(Update, ignored);
    EXPECT_FALSE(SectionHeld(MapDataName));
    RemoveSectionFiles(MapDataName);
    RemoveSectionFiles(UpdFlagName);
#ifndef _WIN32
    RemoveDataSetSectionFiles(MapDataName);
#endif
}

}  // namespace
}  // namespace whereabouts
