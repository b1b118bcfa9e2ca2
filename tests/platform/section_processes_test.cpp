// Named sections across real processes, each a section_holder started as a
// child: exactly one creator among many that start at once, an attacher
// sees the creator's bytes, and a section lives exactly as long as some
// process holds it, a killed holder included.
#include "support/windows_api.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dataset/child_process.h"
#include "platform/platform.h"
#include "support/this_program.h"

using namespace whereabouts::platform;
using whereabouts::fixture::ChildProcess;
namespace fs = std::filesystem;

namespace {

std::string Holder() {
    return whereabouts::testing::BesideThisProgram("section_holder.exe").string();
}

// A name of this test process alone.
std::string Name(const char* what) {
    return "WhereaboutsTest." + std::to_string(::GetCurrentProcessId()) + "." + what;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct Opened {
    char Role = '?';  // 'C', 'A' or 'F'
    std::size_t Bytes = 0;
    std::string First;
};

Opened ReadOpened(ChildProcess& holder) {
    Opened opened;
    std::string line;
    if (!holder.ReadLine(&line)) return opened;
    std::istringstream in(line);
    in >> opened.Role >> opened.Bytes >> opened.First;
    return opened;
}

std::unique_ptr<ChildProcess> StartHolder(const std::string& name, std::uint32_t size,
                                          bool wait = false) {
    std::vector<std::string> args{name, std::to_string(size)};
    if (wait) args.push_back("--wait");
    return std::make_unique<ChildProcess>(Holder(), args);
}

std::string Reply(ChildProcess& holder, const std::string& command) {
    holder.WriteLine(command);
    std::string line;
    return holder.ReadLine(&line) ? line : "(none)";
}

// Opens the name in this process: whether it existed and its first byte.
std::pair<bool, int> OpenHere(const std::string& name, std::uint32_t size) {
    bool existed = true;
    Section* s = CreateOrOpenSection(Wide(name).c_str(), size, &existed);
    if (s == nullptr) return {existed, -1};
    std::size_t bytes = 0;
    auto* view = static_cast<unsigned char*>(MapSection(s, SectionAccess::ReadOnly, &bytes));
    const int first = view != nullptr ? view[0] : -1;
    if (view != nullptr) UnmapSection(s, view);
    CloseSection(s);
    return {existed, first};
}

TEST(SectionProcesses, AnAttacherSeesTheCreatorsBytesUntilTheLastHolderCloses) {
    const std::string name = Name("share");
    auto creator = StartHolder(name, 1000);
    const Opened created = ReadOpened(*creator);
    ASSERT_EQ(created.Role, 'C');
    EXPECT_GE(created.Bytes, 1000u);
    EXPECT_EQ(created.First, "00");
    ASSERT_EQ(Reply(*creator, "w"), "written");

    // Asked for another size, the attacher maps the creator's section.
    auto attacher = StartHolder(name, 64);
    const Opened attached = ReadOpened(*attacher);
    EXPECT_EQ(attached.Role, 'A');
    EXPECT_EQ(attached.Bytes, created.Bytes);
    EXPECT_EQ(attached.First, "5a");

    // The creator lets go; the attacher alone keeps it.
    EXPECT_EQ(Reply(*creator, "c"), "closed");
    EXPECT_EQ(OpenHere(name, 1000), std::make_pair(true, 0x5A));
    EXPECT_EQ(Reply(*attacher, "c"), "closed");
    EXPECT_EQ(OpenHere(name, 1000), std::make_pair(false, 0)) << "gone with its last holder";
    creator->CloseInput();
    attacher->CloseInput();
    EXPECT_EQ(creator->Wait(), 0);
    EXPECT_EQ(attacher->Wait(), 0);
}

TEST(SectionProcesses, AKilledHolderKeepsNothingAlive) {
    // Killed as the only holder, and killed beside another holder that then
    // closes.
    for (bool otherHolder : {false, true}) {
        SCOPED_TRACE(otherHolder ? "with another holder" : "alone");
        const std::string name = Name(otherHolder ? "killed-shared" : "killed-alone");
        auto victim = StartHolder(name, 512);
        ASSERT_EQ(ReadOpened(*victim).Role, 'C');
        ASSERT_EQ(Reply(*victim, "w"), "written");
        std::unique_ptr<ChildProcess> other;
        if (otherHolder) {
            other = StartHolder(name, 512);
            ASSERT_EQ(ReadOpened(*other).Role, 'A');
        }
        victim->Kill();
        EXPECT_EQ(victim->Wait(), ChildProcess::KilledExit);
        if (otherHolder) {
            EXPECT_EQ(OpenHere(name, 512), std::make_pair(true, 0x5A));
            EXPECT_EQ(Reply(*other, "c"), "closed");
        }
        EXPECT_EQ(OpenHere(name, 512), std::make_pair(false, 0)) << "not the dead creator's byte";
    }
}

TEST(SectionProcesses, ManyProcessesStartingAtOnceGetExactlyOneCreator) {
    const std::string name = Name("race");
    constexpr int Rounds = 10, Processes = 12;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<ChildProcess>> holders;
        std::string line;
        for (int i = 0; i < Processes; ++i) {
            holders.push_back(StartHolder(name, 4096, true));
            ASSERT_TRUE(holders.back()->ReadLine(&line));
            ASSERT_EQ(line, "waiting");
        }
        for (auto& holder : holders) holder->WriteLine("go");
        int creators = 0, attached = 0;
        for (auto& holder : holders) {
            const char role = ReadOpened(*holder).Role;
            creators += role == 'C';
            attached += role == 'A';
        }
        for (auto& holder : holders) {
            holder->CloseInput();
            EXPECT_EQ(holder->Wait(), 0);
        }
        ASSERT_EQ(creators, 1);
        ASSERT_EQ(attached, Processes - 1);
        ASSERT_EQ(OpenHere(name, 4096).first, false);
    }
}

}  // namespace
