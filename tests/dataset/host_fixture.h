// What the process tests share: the fixture data sets and the answers hosts
// give from them, a host program copied into a folder of its own, reading a
// host's output, and asking whether some process holds a named section.
#pragma once

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "fixture_writer.h"
#include "platform/platform.h"
#ifndef _WIN32
#include "platform/unix_section_paths.h"
#endif

namespace whereabouts::fixture {

using namespace std::chrono_literals;

// True when some process holds the named section.
inline bool SectionHeld(const std::u16string& name) {
    bool existed = false;
    platform::Section* s = platform::CreateOrOpenSection(name.c_str(), 4096, &existed);
    if (s != nullptr) platform::CloseSection(s);
    return existed;
}

#ifndef _WIN32
inline platform::SectionPaths PathsOf(const std::u16string& name) {
    platform::SectionPaths paths{};
    platform::ComposeSectionPaths(name.c_str(), &paths);
    return paths;
}
#endif

// Removes what a named section leaves in the file system once nobody holds
// it: its object and lock files. A Windows section leaves nothing.
inline void RemoveSectionFiles([[maybe_unused]] const std::u16string& name) {
#ifndef _WIN32
    platform::SectionPaths paths{};
    if (!platform::ComposeSectionPaths(name.c_str(), &paths)) return;
    ::shm_unlink(paths.Object);
    ::unlink(paths.Guard);
    ::unlink(paths.Holders);
#endif
}

#ifndef _WIN32
// The shared-memory objects of the sections named after a data set's
// fingerprint beside the primary name (primary, '.', 32 hex digits): those
// some process holds now, as objects go when their last holder does.
inline std::vector<std::string> DataSetSectionObjects(const std::u16string& primary) {
    const std::string head = testing::Utf8(primary) + ".";
    const std::string uid = "." + std::to_string(::geteuid());
    std::vector<std::string> objects;
    for (const auto& entry : fs::directory_iterator("/dev/shm")) {
        const std::string name = entry.path().filename().string();
        if (name.size() == head.size() + 32 + uid.size() && name.compare(0, head.size(), head) == 0 &&
            name.compare(head.size() + 32, uid.size(), uid) == 0)
            objects.push_back(name);
    }
    return objects;
}

// Removes the files of every data-set section beside primary.
inline void RemoveDataSetSectionFiles(const std::u16string& primary) {
    const std::string head = testing::Utf8(primary) + ".";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/dev/shm")) {
        const std::string name = entry.path().filename().string();
        if (name.size() > head.size() + 32 && name.compare(0, head.size(), head) == 0 &&
            name[head.size() + 32] == '.')
            fs::remove(entry.path(), ignored);
    }
}
#endif

// A number a host is asked and what the data set answers.
struct Expected {
    std::string Number;
    std::string Answer;  // empty: no answer
};

inline std::vector<std::string> Numbers(const std::vector<Expected>& expected) {
    std::vector<std::string> numbers;
    for (const auto& e : expected) numbers.push_back(e.Number);
    return numbers;
}

// The lines a host prints for them: number, result, answer.
inline std::vector<std::string> AnswerLines(const std::vector<Expected>& expected) {
    std::vector<std::string> lines;
    for (const auto& e : expected)
        lines.push_back(e.Number + "\t" + (e.Answer.empty() ? "2" : "0") + "\t" + e.Answer);
    return lines;
}

// Handset tables whose merge shrinks one table below its planned size (13),
// grows another beyond its base (15) and adds one from the update folder
// alone (18): the positions of 15 and 18 depend on the loaded sizes.
inline void WriteHandSetTables(const fs::path& base, const fs::path& update) {
    WriteFile(base / HandSetFile(13),
              BytesOf(std::vector{HandSet(80000, 0, 0), HandSet(81234, 0, 1), HandSet(90000, 1, 0)}));
    WriteFile(update / HandSetFile(13),
              BytesOf(std::vector{HandSet(90000, 0, 1), HandSet(80000, 0, 2)}));
    WriteFile(base / HandSetFile(15), BytesOf(std::vector{HandSet(12345, 1, 0)}));
    WriteFile(update / HandSetFile(15),
              BytesOf(std::vector{HandSet(33333, 0, 1), HandSet(22222, 0, 0)}));
    WriteFile(update / HandSetFile(18), BytesOf(std::vector{HandSet(1, 0, 2)}));
}

// What the fixed tables with WriteHandSetTables answer.
inline const std::vector<Expected> FixtureAnswers = {
    {"13812345678", "广东，深圳"}, {"13800001111", "广东，佛山"}, {"13900001111", "广东，深圳"},
    {"15123451111", "北京"},       {"15222221111", "广东，广州"}, {"15333331111", "广东，深圳"},
    {"18000011111", "广东，佛山"}, {"18000021111", ""},          {"13812340000", "广东，深圳"},
    {"075512345678", "广东，深圳"}, {"01012345678", "北京"},       {"+442071234567", "英国"},
    {"+12125551234", "美国，加拿大"}, {"+8613812345678", "广东，深圳"},
};

// Other handset tables over those of WriteHandSetTables (13 grows, 18 goes,
// 16 comes), and what the fixed tables answer with them.
inline void WriteChangedHandSetTables(const fs::path& base, const fs::path& update) {
    WriteFile(update / HandSetFile(13),
              BytesOf(std::vector{HandSet(90000, 0, 1), HandSet(80000, 0, 2), HandSet(11111, 1, 0),
                                  HandSet(22222, 1, 0)}));
    fs::remove(update / HandSetFile(18));
    WriteFile(base / HandSetFile(16), BytesOf(std::vector{HandSet(1, 1, 0)}));
}

inline const std::vector<Expected> ChangedAnswers = {
    {"13111111111", "北京"}, {"16000011111", "北京"}, {"18000011111", ""}, {"13812345678", "广东，深圳"}};

// A small data set in one folder, and what it answers.
inline void WriteSmallDataSet(const fs::path& folder) {
    SmallDataSet::WriteFixedTables(folder);
    WriteFile(folder / HandSetFile(13),
              BytesOf(std::vector{HandSet(80000, 0, 2), HandSet(81234, 0, 1)}));
}

inline const std::vector<Expected> SmallAnswers = {
    {"13812345678", "广东，深圳"}, {"13800001111", "广东，佛山"}, {"075512345678", "广东，深圳"},
    {"01012345678", "北京"},       {"+442071234567", "英国"},     {"13900001111", ""},
};

// A host program copied into a folder of its own, with a TelCodeData folder
// beside it; it loads library, given by path or by bare name. The folder may
// be given a name (any bytes the system accepts).
class HostApp {
public:
    HostApp(const fs::path& program, const std::string& library, const std::string& name = ".")
        : name_(name), program_(program.filename()), library_(library) {
        fs::create_directories(Data());
        fs::copy_file(program, Host());
        fs::permissions(Host(), fs::perms::owner_all);
    }
    fs::path Folder() const { return folder_.Path() / name_; }
    fs::path Data() const { return Folder() / "TelCodeData"; }
    std::string Host() const { return (Folder() / program_).string(); }

    // The host's arguments: the library, whether to hold it, the numbers.
    std::vector<std::string> Arguments(const std::vector<std::string>& numbers, bool hold) const {
        std::vector<std::string> args{library_};
        if (hold) args.push_back("--hold");
        args.insert(args.end(), numbers.begin(), numbers.end());
        return args;
    }

    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& numbers, bool hold,
                                        const std::vector<std::string>& environment = {}) const {
        return std::make_unique<ChildProcess>(Host(), Arguments(numbers, hold), environment);
    }

private:
    TempFolder folder_;
    std::string name_;
    fs::path program_;
    std::string library_;
};

// The role line and the answer lines of a host, its exit code, and how long
// reading them took.
struct Outcome {
    std::string Role;
    std::vector<std::string> Answers;
    int Exit = -1;  // -1 also for a holding host, which has not ended
    std::chrono::milliseconds Took{0};
};

// Reads a host's role and answers: up to its "ready" for a holding host,
// else to its end, and then its exit code.
inline Outcome Collect(ChildProcess& host, bool hold, std::chrono::milliseconds timeout = 30s) {
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome;
    std::string line;
    if (host.ReadLine(&line, timeout)) outcome.Role = line;
    while (host.ReadLine(&line, timeout) && !(hold && line == "ready"))
        outcome.Answers.push_back(line);
    if (!hold) outcome.Exit = host.Wait(timeout);
    outcome.Took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return outcome;
}

// Asks a holding host for e.Number every 100 ms until it gives e.Answer:
// how long that took, or -1 ms when it did not within timeout.
inline std::chrono::milliseconds AnswerWithin(ChildProcess& host, const Expected& e,
                                              std::chrono::milliseconds timeout) {
    const auto start = std::chrono::steady_clock::now();
    const std::string wanted = AnswerLines({e}).front();
    for (;;) {
        host.WriteLine(e.Number);
        std::string line;
        if (!host.ReadLine(&line)) return std::chrono::milliseconds(-1);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (line == wanted) return took;
        if (took > timeout) return std::chrono::milliseconds(-1);
        std::this_thread::sleep_for(100ms);
    }
}

// What hosts that start while their data changes answer.
struct StartedHosts {
    int Starts = 0;
    int Mixed = 0;       // answered with none of the whole answers
    int Unanswered = 0;  // still without an answer once the changes stopped
};

// Starts batches of holding hosts of app, batchHosts at a time (between(b)
// runs after batch b), and reads each one's answer to number: one that is
// not among whole, nor no answer, is mixed. A host without an answer yet
// (one that started while its data kept changing) is kept; once
// stopChanges() has run, each kept host is asked until it answers, for up
// to 10 s: no host is left without answers.
inline StartedHosts StartHostsWhileDataChanges(const HostApp& app, int batches, int batchHosts,
                                               const std::string& number,
                                               const std::vector<std::string>& whole,
                                               const std::function<void(int)>& between,
                                               const std::function<void()>& stopChanges) {
    StartedHosts outcome;
    const std::string none = number + "\t2\t";
    auto ask = [&](ChildProcess& host) {
        host.WriteLine(number);
        std::string line;
        if (!host.ReadLine(&line)) return none;
        if (line != none && std::find(whole.begin(), whole.end(), line) == whole.end()) {
            ++outcome.Mixed;
            ADD_FAILURE() << line;
        }
        return line;
    };
    std::vector<std::unique_ptr<ChildProcess>> waiting;
    for (int b = 0; b < batches; ++b) {
        std::vector<std::unique_ptr<ChildProcess>> hosts;
        for (int i = 0; i < batchHosts; ++i) hosts.push_back(app.Start({}, true));
        for (auto& host : hosts) {
            ++outcome.Starts;
            Collect(*host, true);
            if (ask(*host) == none) {
                waiting.push_back(std::move(host));
                continue;
            }
            host->CloseInput();
            host->Wait();
        }
        between(b);
    }
    stopChanges();
    for (auto& host : waiting) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        bool answered = false;
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            answered = ask(*host) != none;
        }
        if (!answered) ++outcome.Unanswered;
        host->CloseInput();
        host->Wait();
    }
    return outcome;
}

#ifndef _WIN32
// Starts hosts as a user that file modes bind (root reads every file): as
// nobody when this is root, else as this user.
class UnprivilegedHosts {
public:
    // Whether nobody can reach what a host loads from the build tree (a
    // tree under a private home folder is out of its reach).
    static bool Possible(const std::string& library, const fs::path& updateFolder) {
        if (::geteuid() != 0) return true;
        if (!fs::exists("/usr/bin/setpriv")) return false;
        ChildProcess probe("/usr/bin/setpriv",
                           {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c",
                            "test -r \"$0\" && test -r \"$1\" && test -x \"$1\"", library,
                            updateFolder.string()});
        return probe.Wait() == 0;
    }
    explicit UnprivilegedHosts(const HostApp& app) : app_(app) {
        if (::geteuid() != 0) return;
        fs::permissions(app.Folder(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
        fs::permissions(app.Host(), fs::perms::owner_all | fs::perms::others_read |
                                        fs::perms::others_exec);
    }
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& numbers, bool hold) const {
        if (::geteuid() != 0) return app_.Start(numbers, hold);
        std::vector<std::string> args{"--reuid=65534", "--regid=65534", "--clear-groups", app_.Host()};
        for (const std::string& arg : app_.Arguments(numbers, hold)) args.push_back(arg);
        return std::make_unique<ChildProcess>("/usr/bin/setpriv", args);
    }

private:
    const HostApp& app_;
};

#else
// A file held open without sharing, as scanners and backup tools hold files
// for moments.
class ExclusiveHold {
public:
    explicit ExclusiveHold(const fs::path& file) {
        handle_ = ::CreateFileW(file.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~ExclusiveHold() { Release(); }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

#endif

}  // namespace whereabouts::fixture
