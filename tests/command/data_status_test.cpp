// The command's data status report and its warning when it has no data set,
// for a copy of the command in a folder of its own, with or without a
// TelCodeData folder beside it. (The testing library's installed data folder
// does not exist, so nothing else is found.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "fixture_data_set.h"
#include "run_command.h"

namespace whereabouts::testing {
namespace {

namespace fs = std::filesystem;

class HostFolder {
public:
    HostFolder() {
        char name[] = "/tmp/whereabouts-status-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        folder_ = name;
        fs::copy_file(WHEREABOUTS_COMMAND, Program());
    }
    ~HostFolder() {
        fs::remove_all(folder_);
        fs::remove_all(Update());
    }
    std::string Program() const { return (folder_ / "whereabouts").string(); }
    fs::path Data() const { return folder_ / "TelCodeData"; }
    // The update folder of the testing library, emptied when the host goes.
    static fs::path Update() { return WHEREABOUTS_TESTING_UPDATE_DIR; }

    void WriteData(const std::function<void(FixtureDataSet&)>& change = nullptr) const {
        fs::create_directory(Data());
        FixtureDataSet data;
        data.Provinces = {{u"北京市", {u"北京市"}}, {u"广东省", {u"广州市", u"深圳市"}}};
        data.Countries = {u"美国"};
        data.Blocks = {{13, 80000, 0, 0}, {13, 81234, 1, 1}, {15, 0, 1, 0}};
        data.AreaCodes = {{10, 0, 0}, {20, 1, 0}, {755, 1, 1}};
        data.CallingCodes = {{1, 0}};
        if (change) change(data);
        ASSERT_TRUE(data.WriteTo(Data().string() + "/"));
    }

private:
    fs::path folder_;
};

struct StatusCase {
    const char* Name;
    std::function<void(const HostFolder&)> Prepare;
    int Status;
    std::vector<std::string> Shown;  // each in the report
    std::string Verdict;             // the start of the "verdict: ..." line
    std::string Number = "";         // when given, the command answers it with nothing
};

// Area codes 10 up, each once, for records records: a CityCode.dat of
// 4 * records bytes that is sound but for its size.
void ManyAreaCodes(FixtureDataSet& data, int records) {
    data.AreaCodes.clear();
    for (int i = 0; i < records; ++i) data.AreaCodes.push_back({10 + i * 9989 / records, 0, 0});
}

TEST(DataStatus, NamesTheFoldersTheFilesAndWhatIsLost) {
    const std::vector<StatusCase> cases = {
        {"sound data set", [](const HostFolder& h) { h.WriteData(); }, 0,
         {"(beside the host; exists)", "  base    CityCode.dat                12 bytes       3 records\n",
          "  base    HandSetCode_13.dat          16 bytes       2 records\n", "handset prefixes: 13 15\n",
          "update folder: ", "shared region: "},
         "verdict: answers possible"},
        {"no data folder", [](const HostFolder&) {}, 1, {"data files:\n  none\n", "handset prefixes: none\n"},
         "verdict: no answers: no data folder: @/TelCodeData/ does not exist"},
        {"a required file missing",
         [](const HostFolder& h) {
             h.WriteData();
             fs::remove(h.Data() / "CountryName.dat");
         },
         1, {},
         "verdict: no answers: a required file is missing: CountryName.dat is in neither folder"},
        // A table without a single usable record loses its class of answers;
        // a partial record at a table's end, and a short summary record,
        // cost none.
        {"an empty handset table",
         [](const HostFolder& h) {
             h.WriteData();
             fs::resize_file(h.Data() / "HandSetCode_15.dat", 0);
         },
         1, {},
         "verdict: answers missing or wrong: mobile numbers: @/TelCodeData/HandSetCode_15.dat: no usable record: "
         "every number of prefix 15 goes unanswered",
         "15012345678"},
        {"an empty CityCode",
         [](const HostFolder& h) {
             h.WriteData();
             fs::resize_file(h.Data() / "CityCode.dat", 0);
         },
         1, {},
         "verdict: answers missing or wrong: landline numbers: @/TelCodeData/CityCode.dat: no usable record: every "
         "landline number goes unanswered",
         "02012345678"},
        {"a partial record at the end of a table and an empty summary",
         [](const HostFolder& h) {
             h.WriteData();
             fs::resize_file(h.Data() / "HandSetCode_15.dat", 12);
             fs::resize_file(h.Data() / "CountryCode.dat", 11);
             fs::resize_file(h.Data() / "AllFileInfo.dat", 0);
         },
         0,
         {"  base    HandSetCode_15.dat          12 bytes       1 records\n",
          "/TelCodeData/HandSetCode_15.dat: warning: 12 bytes, not a whole number of 8-byte records: the library "
          "ignores the last 4 bytes\n",
          "/TelCodeData/CountryCode.dat: warning: 11 bytes, not a whole number of 8-byte records: the library "
          "ignores the last 3 bytes\n",
          "/TelCodeData/AllFileInfo.dat: warning: 0 bytes, fewer than 352"},
         "verdict: answers possible"},
        // The library counts area codes and calling codes in 16 bits: the
        // count of 65,536 bytes of area codes wraps to 0.
        {"area codes whose count wraps",
         [](const HostFolder& h) { h.WriteData([](FixtureDataSet& d) { ManyAreaCodes(d, 16384); }); }, 1,
         {"  base    CityCode.dat             65536 bytes   16384 records\n"},
         "verdict: answers missing or wrong: landline numbers: @/TelCodeData/CityCode.dat: 65536 bytes, more than "
         "65535: its 16-bit record count wraps to 0",
         "02012345678"},
        {"calling codes whose count wraps",
         [](const HostFolder& h) {
             h.WriteData([](FixtureDataSet& d) {
                 d.CallingCodes.clear();
                 for (unsigned code = 1; code <= 8193; ++code) d.CallingCodes.push_back({code, 0});
             });
         },
         1, {"  base    CountryCode.dat          65544 bytes    8193 records\n"},
         "verdict: answers missing or wrong: international numbers: @/TelCodeData/CountryCode.dat: 65544 bytes, "
         "more than 65535: its 16-bit record count wraps to 1",
         "+2001234567"},
        // The directory of handset tables holds 20; the library lists the
        // base folder in name order and takes the first 20, then the update
        // folder's own tables. In one folder the tables beyond 20 are of
        // prefixes that no number reaches (10 to 19 come first), so the loss
        // shows with an update table.
        {"more handset tables than the directory holds",
         [](const HostFolder& h) {
             h.WriteData([](FixtureDataSet& d) {
                 d.Blocks.clear();
                 for (int prefix = 10; prefix <= 30; ++prefix)
                     if (prefix != 12) d.Blocks.push_back({prefix, 1, 1, 1});
             });
             fs::create_directories(HostFolder::Update());
             fs::copy_file(h.Data() / "HandSetCode_13.dat", HostFolder::Update() / "HandSetCode_12.dat");
         },
         1, {},
         "verdict: answers missing or wrong: mobile numbers: @/TelCodeData with " +
             HostFolder::Update().parent_path().string() +
             "/HandSetCode_*.dat: 21 handset tables, more than 20: the library never loads " +
             HostFolder::Update().parent_path().string() + "/HandSetCode_12.dat",
         "12000011234"},
        // An update folder bound to another base: the library takes the
        // base alone, and the report says so with the remedy.
        {"an update folder made for another base",
         [](const HostFolder& h) {
             h.WriteData();
             fs::create_directories(HostFolder::Update());
             fs::copy_file(h.Data() / "HandSetCode_15.dat", HostFolder::Update() / "HandSetCode_19.dat");
             std::ofstream(HostFolder::Update() / "DataSetInfo.txt")
                 << "made-for-base=0123456789abcdef0123456789abcdef\n";
         },
         1,
         {"(default; exists; made for another base, so not used)\n",
          "  update  HandSetCode_19.dat           8 bytes       1 records  (not used: the update folder was made "
          "for another base)\n"},
         "verdict: answers missing or wrong: mobile numbers: " + HostFolder::Update().parent_path().string() +
             ": made for another base (0123456789abcdef0123456789abcdef, not @/TelCodeData's ",
         "19000001234"},
        // An update folder whose information file is there but cannot be
        // read vouches for no base: the library takes the base alone.
        {"an update folder whose information file cannot be read",
         [](const HostFolder& h) {
             h.WriteData();
             fs::create_directories(HostFolder::Update() / "DataSetInfo.txt");
             fs::copy_file(h.Data() / "HandSetCode_15.dat", HostFolder::Update() / "HandSetCode_19.dat");
         },
         1,
         {"(default; exists; vouches for no base, so not used)\n",
          "  update  HandSetCode_19.dat           8 bytes       1 records  (not used: the update folder vouches for "
          "no base)\n"},
         "verdict: answers missing or wrong: mobile numbers: " + HostFolder::Update().parent_path().string() +
             "/DataSetInfo.txt: cannot be read",
         "19000001234"},
        // A name the listing finds but that does not open as a file.
        {"an unreadable handset file",
         [](const HostFolder& h) {
             h.WriteData();
             fs::remove(h.Data() / "HandSetCode_15.dat");
             fs::create_directory(h.Data() / "HandSetCode_15.dat");
         },
         1, {"  base    HandSetCode_15.dat           0 bytes       0 records  (not used: cannot be read)\n"},
         "verdict: answers missing or wrong: mobile numbers: @/TelCodeData/HandSetCode_15.dat: cannot be read",
         "15012345678"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.Name);
        HostFolder host;
        c.Prepare(host);
        CommandRun run = RunCommand(host.Program(), {"--data-status"}, "");
        EXPECT_EQ(run.Status, c.Status) << run.Out << run.Err;
        // Columns are padded with spaces; compare with single spaces.
        const std::string out = std::regex_replace(run.Out, std::regex("  +"), " ");
        for (const std::string& shown : c.Shown)
            EXPECT_NE(out.find(std::regex_replace(shown, std::regex("  +"), " ")), std::string::npos)
                << shown << "\n" << run.Out;
        std::string verdict = c.Verdict;
        if (const auto at = verdict.find('@'); at != std::string::npos)
            verdict.replace(at, 1, fs::path(host.Program()).parent_path().string());
        EXPECT_NE(run.Out.find("\n" + verdict), std::string::npos) << verdict << "\n" << run.Out;
        // What the report calls lost is lost indeed.
        if (!c.Number.empty()) {
            const CommandRun answer = RunCommand(host.Program(), {c.Number}, "");
            EXPECT_EQ(answer.Out, c.Number + "\t\n") << answer.Err;
        }
    }
}

// While a host of one data set holds the region under the primary name, the
// report of a host with other data says so and names the region of its own
// data set, and one with an identical copy in another folder shares the
// primary region.
TEST(DataStatus, TellsWhetherTheSharedRegionHoldsThisProgramsData) {
    HostFolder holder, other, same;
    holder.WriteData();
    same.WriteData();
    other.WriteData([](FixtureDataSet& d) { d.Blocks[1].City = 0; });  // 13812345678 in 广州市
    const std::string answered = fs::path(holder.Program()).parent_path() / "answered";
    CommandRun otherStatus, otherAnswer, sameStatus;
    RunCommand(
        holder.Program(), {}, "",
        [&](int fd) {
            // The holder has its region once it has answered.
            const std::string number = "13812345678\n";
            ASSERT_EQ(write(fd, number.data(), number.size()), static_cast<ssize_t>(number.size()));
            auto written = [&] {
                std::error_code missing;  // until the child has opened it
                const auto size = fs::file_size(answered, missing);
                return missing ? 0 : size;
            };
            for (int i = 0; i < 1000 && written() == 0; ++i) usleep(10000);
            ASSERT_GT(written(), 0u);
            otherStatus = RunCommand(other.Program(), {"--data-status"}, "");
            otherAnswer = RunCommand(other.Program(), {"13812345678"}, "");
            sameStatus = RunCommand(same.Program(), {"--data-status"}, "");
        },
        answered);
    EXPECT_EQ(otherStatus.Status, 0) << otherStatus.Out;
    EXPECT_TRUE(std::regex_search(otherStatus.Out, std::regex("\nshared region: \\S+ holds other data than the "
                                                              "files above \\(held by 1 other process\\)")))
        << otherStatus.Out;
    EXPECT_TRUE(std::regex_search(otherStatus.Out,
                                  std::regex("\nthis program:  answers from \\S+\\.[0-9a-f]{32} \\(held by 0 other")))
        << otherStatus.Out;
    EXPECT_EQ(otherAnswer.Out, "13812345678\t广东省，广州市\n");
    EXPECT_EQ(sameStatus.Status, 0) << sameStatus.Out;
    EXPECT_TRUE(std::regex_search(sameStatus.Out, std::regex("\nshared region: (\\S+) holds the data of the files "
                                                             "above \\(held by 1 other process\\)\nthis program:  "
                                                             "answers from \\1\n")))
        << sameStatus.Out;
}

// Folders named in the environment win over the folder beside the host and
// the default update folder, and the report says where each came from.
TEST(DataStatus, NamesTheFoldersThatTheEnvironmentGives) {
    HostFolder host, other;
    host.WriteData([](FixtureDataSet& d) { d.Blocks[1].City = 0; });  // 13812345678 in 广州市: not read
    other.WriteData();
    const fs::path update = fs::path(other.Program()).parent_path() / "update";
    setenv("WHEREABOUTS_DATA_DIR", other.Data().c_str(), 1);
    setenv("WHEREABOUTS_UPDATE_DIR", update.c_str(), 1);
    const CommandRun status = RunCommand(host.Program(), {"--data-status"}, "");
    const CommandRun answer = RunCommand(host.Program(), {"13812345678"}, "");
    fs::create_directory(update);  // an empty one, to show its origin with "exists"
    const CommandRun withUpdate = RunCommand(host.Program(), {"--data-status"}, "");
    setenv("WHEREABOUTS_DATA_DIR", (other.Data() / "missing").c_str(), 1);
    const CommandRun missing = RunCommand(host.Program(), {"--data-status"}, "");
    unsetenv("WHEREABOUTS_DATA_DIR");
    unsetenv("WHEREABOUTS_UPDATE_DIR");

    EXPECT_EQ(status.Status, 0) << status.Out;
    EXPECT_NE(status.Out.find("\nbase folder:   " + other.Data().string() + "/ (from WHEREABOUTS_DATA_DIR; exists)\n"),
              std::string::npos)
        << status.Out;
    EXPECT_NE(status.Out.find("\nupdate folder: " + update.string() + "/ (from WHEREABOUTS_UPDATE_DIR; does not exist)\n"),
              std::string::npos)
        << status.Out;
    EXPECT_EQ(answer.Out, "13812345678\t广东省，深圳市\n") << answer.Err;
    EXPECT_NE(withUpdate.Out.find("/update/ (from WHEREABOUTS_UPDATE_DIR; exists)\n"), std::string::npos)
        << withUpdate.Out;
    EXPECT_EQ(missing.Status, 1) << missing.Out;
    EXPECT_NE(missing.Out.find("\nverdict: no answers: no data folder: " + (other.Data() / "missing").string() +
                               "/ (from WHEREABOUTS_DATA_DIR) does not exist\n"),
              std::string::npos)
        << missing.Out;
}

// Linux paths are not cut at the Windows limit of 260 units: a host deep
// in folders finds the data set beside it and answers.
TEST(DataStatus, AHostInAFolderPastTheWindowsLimitAnswers) {
    HostFolder host;
    fs::path deep = fs::path(host.Program()).parent_path();
    while (deep.string().size() < 300) deep /= "a-folder-of-forty-bytes-of-name-0123456";
    fs::create_directories(deep);
    fs::copy_file(host.Program(), deep / "whereabouts");
    const std::string program = (deep / "whereabouts").string();
    host.WriteData();
    fs::rename(host.Data(), deep / "TelCodeData");

    const CommandRun answer = RunCommand(program, {"13812345678"}, "");
    EXPECT_EQ(answer.Status, 0) << answer.Err;
    EXPECT_EQ(answer.Out, "13812345678\t广东省，深圳市\n");
    const CommandRun status = RunCommand(program, {"--data-status"}, "");
    EXPECT_EQ(status.Status, 0) << status.Out;
    EXPECT_NE(status.Out.find("base folder:   " + (deep / "TelCodeData").string() + "/ (beside the host; exists)"),
              std::string::npos)
        << status.Out;
}

// Without a data set the command answers nothing and fails, naming the
// folders it tried, from wherever they were given; numbers from its input
// are not read.
TEST(DataStatus, TheCommandWithoutADataSetFailsAndNamesTheFoldersItTried) {
    HostFolder without;
    struct Case {
        std::vector<std::string> Args;
        std::string Input;
    };
    const Case cases[] = {{{"13812345678"}, ""}, {{}, "075512345678\n020123\n"}, {{"--field", "2"}, "1\t13812345678\n"}};
    for (const Case& c : cases) {
        const CommandRun missing = RunCommand(without.Program(), c.Args, c.Input);
        EXPECT_EQ(missing.Status, 3);
        EXPECT_EQ(missing.Out, "");
        EXPECT_EQ(missing.Err.find("whereabouts: no data set could be opened from the base folder "), 0u)
            << missing.Err;
        EXPECT_NE(missing.Err.find("(installed with the library, does not exist) with the update folder " +
                                   HostFolder::Update().string() + " (default, does not exist); "
                                   "'whereabouts --data-status' tells why\n"),
                  std::string::npos)
            << missing.Err;
        EXPECT_EQ(std::count(missing.Err.begin(), missing.Err.end(), '\n'), 1) << missing.Err;
    }
    const fs::path nowhere = fs::path(without.Program()).parent_path() / "nowhere";
    setenv("WHEREABOUTS_DATA_DIR", nowhere.c_str(), 1);
    setenv("WHEREABOUTS_UPDATE_DIR", (nowhere / "update").c_str(), 1);
    const CommandRun named = RunCommand(without.Program(), {"13812345678"}, "");
    unsetenv("WHEREABOUTS_DATA_DIR");
    unsetenv("WHEREABOUTS_UPDATE_DIR");
    EXPECT_EQ(named.Status, 3);
    EXPECT_EQ(named.Err, "whereabouts: no data set could be opened from the base folder " + nowhere.string() +
                             "/ (from WHEREABOUTS_DATA_DIR, does not exist) with the update folder " +
                             nowhere.string() +
                             "/update/ (from WHEREABOUTS_UPDATE_DIR, does not exist); 'whereabouts "
                             "--data-status' tells why\n");

    HostFolder with;
    with.WriteData();
    const CommandRun sound = RunCommand(with.Program(), {"13812345678"}, "");
    EXPECT_EQ(sound.Status, 0) << sound.Err;
    EXPECT_EQ(sound.Err, "");
}

}  // namespace
}  // namespace whereabouts::testing
