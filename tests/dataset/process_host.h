// Hosts of the test library for process tests: a host program copied into a
// folder of its own with a TelCodeData folder beside it, the answers it
// prints, and the paths of this run's sections.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "fixture_writer.h"
#include "platform/unix_section_paths.h"
#include "support/testing_run.h"

namespace whereabouts::fixture {

// This run's section names of the test library.
inline std::u16string RunMapDataName() {
    return testing::RunSectionName(u"WhereaboutsMapData" WHEREABOUTS_TESTING_SECTION_SUFFIX);
}
inline std::u16string RunUpdFlagName() {
    return testing::RunSectionName(u"WhereaboutsUpdFlag" WHEREABOUTS_TESTING_SECTION_SUFFIX);
}

inline platform::SectionPaths PathsOf(const std::u16string& name) {
    platform::SectionPaths paths{};
    platform::ComposeSectionPaths(name.c_str(), &paths);
    return paths;
}

// Removes the object and lock files of a named section.
inline void RemoveSectionFiles(const std::u16string& name) {
    const platform::SectionPaths paths = PathsOf(name);
    ::shm_unlink(paths.Object);
    ::unlink(paths.Guard);
    ::unlink(paths.Holders);
}

// A small data set and what it answers.
struct HostAnswer {
    std::string Number;
    std::string Answer;  // empty: no answer
};

inline const std::vector<HostAnswer>& SmallAnswers() {
    static const std::vector<HostAnswer> answers = {
        {"13812345678", "广东，深圳"}, {"13800001111", "广东，佛山"}, {"075512345678", "广东，深圳"},
        {"01012345678", "北京"},       {"+442071234567", "英国"},     {"13900001111", ""},
    };
    return answers;
}

inline void WriteSmallDataSet(const fs::path& folder) {
    SmallDataSet::WriteFixedTables(folder);
    WriteFile(folder / HandSetFile(13),
              BytesOf(std::vector{HandSet(80000, 0, 2), HandSet(81234, 0, 1)}));
}

inline std::vector<std::string> NumbersOf(const std::vector<HostAnswer>& answers) {
    std::vector<std::string> numbers;
    for (const auto& a : answers) numbers.push_back(a.Number);
    return numbers;
}

inline std::vector<std::string> LinesOf(const std::vector<HostAnswer>& answers) {
    std::vector<std::string> lines;
    for (const auto& a : answers)
        lines.push_back(a.Number + "\t" + (a.Answer.empty() ? "2" : "0") + "\t" + a.Answer);
    return lines;
}

// The role line and the answer lines of a host, and how long it took.
struct HostOutcome {
    std::string Role;
    std::vector<std::string> Answers;
    int Exit = -1;
    std::chrono::milliseconds Took{0};
};

// A host program in a folder of its own, with the small data set beside it.
class HostApp {
public:
    HostApp() {
        fs::create_directories(Data());
        fs::copy_file(WHEREABOUTS_TEST_HOST, Host());
        fs::permissions(Host(), fs::perms::owner_all);
        WriteSmallDataSet(Data());
    }
    fs::path Data() const { return folder_.Path() / "TelCodeData"; }
    std::string Host() const { return (folder_.Path() / "test_host").string(); }

    std::unique_ptr<ChildProcess> Start(bool hold, const std::vector<std::string>& environment = {},
                                        const std::string& wrapper = "") const {
        std::vector<std::string> args{WHEREABOUTS_TESTING_LIBRARY};
        if (hold) args.push_back("--hold");
        for (const auto& n : NumbersOf(SmallAnswers())) args.push_back(n);
        if (wrapper.empty()) return std::make_unique<ChildProcess>(Host(), args, environment);
        // Through a shell command that ends by running the host: "$@".
        std::vector<std::string> shellArgs{"-c", wrapper, "sh", Host()};
        shellArgs.insert(shellArgs.end(), args.begin(), args.end());
        return std::make_unique<ChildProcess>("/bin/sh", shellArgs, environment);
    }

private:
    TempFolder folder_;
};

// Reads the role and the answers; up to "ready" for a holding host, else to
// its end.
inline HostOutcome Collect(ChildProcess& host, bool hold,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto start = std::chrono::steady_clock::now();
    HostOutcome outcome;
    std::string line;
    if (host.ReadLine(&line, timeout)) outcome.Role = line;
    while (host.ReadLine(&line, timeout) && !(hold && line == "ready"))
        outcome.Answers.push_back(line);
    if (!hold) outcome.Exit = host.Wait(timeout);
    outcome.Took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return outcome;
}

}  // namespace whereabouts::fixture
