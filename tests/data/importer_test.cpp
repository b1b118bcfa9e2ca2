// The importer stops, naming the cause, when its reviewed tables do not cover
// what the geocoder gives, and then writes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_command.h"

namespace whereabouts::testing {
namespace {

namespace fs = std::filesystem;

// One way to spoil a table, with the complaint it must cause. Message is searched for within the
// error output, so a fragment is enough.
struct BrokenTable {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    const char* File;      // table of data/import to change
    const char* LineStart; // the line that begins so is replaced
    const char* Replacement;
    const char* Message;   // expected in the importer's error
};

// The first three rows take an entry away; the last two put in a name over the limit of 8, with 9
// and 10 characters.
const BrokenTable BrokenTables[] = {
    {"CarrierMissing", "carriers.tsv", "130\t", "# removed",
     "block 1300000: no carrier in carriers.tsv covers it"},
    {"ProvinceMissing", "provinces.tsv", "山东省\t", "# removed",
     "block 1300000: \"山东省济南市\" begins with no province-level name"},
    {"ShorteningMissing", "shortenings.tsv", "海西蒙古族藏族自治州\t", "# removed",
     "city \"海西蒙古族藏族自治州\" is longer than 8 units and shortenings.tsv has no entry"},
    {"ShorteningTooLong", "shortenings.tsv", "海西蒙古族藏族自治州\t",
     "海西蒙古族藏族自治州\t海西蒙古族藏族自治\ttoo long", "is still longer than 8 units"},
    {"CarrierTooLong", "carriers.tsv", "130\t", "130\t中国联合网络通信集团", "carrier longer than 8 units"},
};

class ImporterTest : public ::testing::TestWithParam<BrokenTable> {};

TEST_P(ImporterTest, FailsAndWritesNothing) {
    const BrokenTable& broken = GetParam();
    char name[] = "/tmp/whereabouts-importer-XXXXXX";
    // mkdtemp writes the real name over the X's, so the array must be writable and folder is set
    // only afterwards.
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path folder = name;
    const fs::path tables = folder / "tables";
    const fs::path out = folder / "out";
    fs::create_directories(out);
    // Creates tables and fills it; edits touch this copy, not the source data.
    fs::copy(fs::path(WHEREABOUTS_DATA_SOURCE) / "import", tables);

    const fs::path changed = tables / broken.File;
    std::ifstream in(changed);
    std::string edited, line;
    bool replaced = false;
    while (std::getline(in, line)) {
        // Matches at the line's start only. The TAB in "130\t" keeps longer first fields such as
        // 1300 from matching.
        if (line.rfind(broken.LineStart, 0) == 0) {
            line = broken.Replacement;
            replaced = true;
        }
        edited += line + "\n";
    }
    in.close();
    // Without this, a LineStart that matches nothing would run the importer on intact tables.
    ASSERT_TRUE(replaced) << "no line begins with " << broken.LineStart;
    // The temporary stream is flushed and closed at the end of this statement, before the importer
    // reads the file.
    std::ofstream(changed, std::ios::trunc) << edited;

    const CommandRun run = RunCommand(WHEREABOUTS_IMPORTER, {tables.string(), out.string()}, "");
    // EXPECT lets the test go on to remove the folder after a failure.
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find(broken.Message), std::string::npos) << run.Err;
    EXPECT_TRUE(fs::is_empty(out));
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(BrokenTables, ImporterTest, ::testing::ValuesIn(BrokenTables),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace whereabouts::testing
