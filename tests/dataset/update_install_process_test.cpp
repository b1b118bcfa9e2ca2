// Putting an update folder in place while hosts start: the data tool's
// install, over and over with two update folders in turn, against hosts of
// the test library. No host answers from a mix of the two, and none is
// left without answers.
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
    // What the tool prints: nothing but its line, when it succeeds.
    const auto install = [&](const fs::path& update) {
        ChildProcess tool(DataTool, {"install", update.string(), Update.string(), "--base", app.Data().string()});
        const std::vector<std::string> printed = tool.ReadAll();
        return tool.Wait() == 0 ? std::string() : ::testing::PrintToString(printed);
    };
    ASSERT_EQ(install(a), "");

    std::atomic<bool> stop{false};
    std::atomic<int> installs{0}, failed{0};
    std::thread installer([&] {
        for (int n = 1; !stop; ++n) (install(n % 2 == 0 ? a : b).empty() ? installs : failed)++;
    });
    const StartedHosts hosts = StartHostsWhileDataChanges(
        app, HostStarts / 10, 10, "13812345678", {"13812345678\t0\t广东，深圳"}, [](int) {},
        [&] {
            stop = true;
            installer.join();
        });
    EXPECT_GT(installs.load(), 10) << "updates were installed while hosts started";
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(hosts.Mixed, 0) << "of " << hosts.Starts << " starts";
    EXPECT_EQ(hosts.Unanswered, 0) << "of " << hosts.Starts << " starts";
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
