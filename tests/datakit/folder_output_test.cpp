// Output folders written whole or not at all, and the program's exit status.
#include <sys/wait.h>

#include <sstream>

#include "datakit/datakit.h"
#include "datakit_fixture.h"

namespace whereabouts::datakit::testing {
namespace {

// Googletest builds a new fixture for each test, so each one works in its own temporary folder and
// starts without an output.
class FolderOutput : public BuildOutputTest {
protected:
    void SetUp() override {
        fs::create_directories(Src());
        // Blocks under two prefixes, 13 and 15, give two handset tables; a later source without 15
        // then shows whether the old table goes.
        Write("1380000\t1380009\t北京市\t北京市\t中国移动\tGSM\n1500000\t\t北京市\t北京市\t中国移动\n");
        WriteText(Src() / "areacodes.tsv", "010\t北京市\t北京市\n");
        WriteText(Src() / "callingcodes.tsv", "1\t美国\n");
    }
    void Write(const std::string& mobile) { WriteText(Src() / "mobile.tsv", mobile); }
};

TEST_F(FolderOutput, FailedBuildLeavesAnExistingOutputUntouched) {
    ASSERT_EQ(Build(), 0) << err.str();
    auto before = FolderContents(Out());
    Write("1380000\t\t北京市\t北京市\t中国移动\n13x\t\t北京市\t北京市\t中国移动\n");
    EXPECT_EQ(Build(), 1);
    // The stream err gathers the text of every build in the test, hence a search and not a
    // comparison.
    EXPECT_NE(err.str().find("mobile.tsv:2: first block \"13x\" holds a non-digit"), std::string::npos) << err.str();
    EXPECT_EQ(FolderContents(Out()), before);
    // A work folder left behind by the failed build would show up here as a further name.
    EXPECT_EQ(Beside(), (std::vector<std::string>{"out", "src"}));
}

TEST_F(FolderOutput, NewBuildReplacesTheOldFolderWhole) {
    ASSERT_EQ(Build(), 0) << err.str();
    Write("1390000\t\t广东省\t广州市\t中国联通\n");
    ASSERT_EQ(Build(), 0) << err.str();
    auto files = FolderContents(Out());
    EXPECT_TRUE(files.count("HandSetCode_13.dat"));
    EXPECT_FALSE(files.count("HandSetCode_15.dat")) << "a table of the old build survived";
    EXPECT_EQ(Beside(), (std::vector<std::string>{"out", "src"}));
}

TEST_F(FolderOutput, RefusesToReplaceWhatItDidNotWrite) {
    fs::create_directories(Out());
    WriteText(Out() / "notes.txt", "mine");
    EXPECT_EQ(Build(), 1);
    EXPECT_EQ(ReadText(Out() / "notes.txt"), "mine");
    // The folder has to go first, because WriteText cannot open a directory as a file and would
    // not report it.
    fs::remove_all(Out());
    WriteText(Out(), "a file");
    EXPECT_EQ(Build(), 1);
    EXPECT_EQ(ReadText(Out()), "a file");
    EXPECT_EQ(Beside(), (std::vector<std::string>{"out", "src"}));
}

// Arguments reach the shell as they are, so callers quote their paths. A tool ended by a signal
// gives -1, which matches no expected status.
int RunTool(const std::string& arguments) {
    int status = std::system((std::string("'") + WHEREABOUTS_DATA_TOOL + "' " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FolderOutput, ProgramExitStatus) {
    const std::string src = "'" + Src().string() + "'", out = "'" + Out().string() + "'";
    // The order counts: the check of the output needs the build in the row before it.
    struct {
        std::string Arguments;
        int Status;
    } const cases[] = {
        {"", 2},
        {"--help", 0},
        {"frobnicate", 2},
        {"build " + src, 2},
        {"check a b", 2},
        {"update a b", 2},
        {"build " + src + " " + out, 0},
        {"check " + out, 0},
        {"check '" + (temp.Path / "missing").string() + "'", 1},
        {"dump '" + (temp.Path / "missing").string() + "' " + out, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RunTool(c.Arguments), c.Status) << c.Arguments;
    // Done after the table of cases, which needs the output undamaged.
    fs::resize_file(Out() / "CityCode.dat", 3);
    EXPECT_EQ(RunTool("check " + out), 1);
    // The shell joins the quoted src and the bare /mobile.tsv into one argument.
    EXPECT_EQ(RunTool("update " + out + " " + src + "/mobile.tsv '" + (temp.Path / "upd").string() + "'"), 1)
        << "an update over a damaged base";
}

}  // namespace
}  // namespace whereabouts::datakit::testing
