// The tool never destroys its own input, and never waits on a file that is
// not a regular file.
#include <sys/stat.h>
#include <sys/wait.h>

#include <sstream>

#include "datakit/datakit.h"
#include "datakit_fixture.h"

namespace whereabouts::datakit::testing {
namespace {

// Runs the program, killed after a few seconds (status 137); its output
// goes to *output when given.
int RunToolWithin(const std::string& arguments, std::string* output = nullptr) {
    // The output goes into a folder of its own, apart from the folders under test, so capturing it
    // cannot alter what they hold.
    TempFolder scratch;
    // The arguments are pasted into a shell command as they are, so callers must quote their
    // paths. Standard input is /dev/null, so the tool cannot wait there either, and a timeout can
    // only come from a file it opened.
    std::string command = "timeout -s KILL 5 '" + std::string(WHEREABOUTS_DATA_TOOL) + "' " + arguments + " >'" +
                          (scratch.Path / "out").string() + "' 2>&1 </dev/null";
    int status = std::system(command.c_str());
    if (output) *output = ReadText(scratch.Path / "out");
    // A command that did not exit by itself gives -1. Neither this nor 137 equals the 1 that the
    // tests expect, so a tool that hangs fails the test and does not stall it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// For paths put into a shell command. The path must not hold a single quote itself, since that
// would end the quoting.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Every test starts from a small source, the base built from it, and a copy of the base's contents
// in memory, against which later states are compared.
class UnsafePaths : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Src());
        WriteText(Src() / "mobile.tsv", "1380000\t1380009\t北京市\t北京市\t中国移动\tGSM\n");
        WriteText(Src() / "areacodes.tsv", "010\t北京市\t北京市\n");
        WriteText(Src() / "callingcodes.tsv", "1\t美国\n");
        // The block lies inside the base's range 1380000 to 1380009 but has another city, so an
        // update that wrongly went ahead would have something to write.
        WriteText(Changes(), "1380005\t\t广东省\t深圳市\t中国移动\tGSM\n");
        std::ostringstream err;
        ASSERT_EQ(RunBuild(Src().string(), Base().string(), err), 0) << err.str();
        // Taken after the build and before any test body runs, so it holds the untouched state.
        baseFiles = FolderContents(Base());
    }
    fs::path Src() const { return temp.Path / "src"; }
    fs::path Base() const { return temp.Path / "base"; }
    fs::path Changes() const { return temp.Path / "changes.tsv"; }

    TempFolder temp;
    std::map<std::string, std::string> baseFiles;
};

// A plain comparison of path texts would miss most of these outputs. They cover other spellings of
// the base, a link to it, a folder inside it and the folder that holds it.
TEST_F(UnsafePaths, UpdateRefusesAnOutputThatIsItsBaseOrOverlapsIt) {
    fs::create_directory_symlink(Base(), temp.Path / "link");
    const std::string base = Base().string();
    const std::string outs[] = {base, base + "/", base + "/.", temp.Path.string() + "/./base", (temp.Path / "link").string(),
                                base + "/upd", temp.Path.string()};
    for (const std::string& out : outs) {
        SCOPED_TRACE(out);
        std::ostringstream err;
        EXPECT_EQ(RunUpdate(base, Changes().string(), out, err), 1);
        EXPECT_NE(err.str().find("refusing"), std::string::npos) << err.str();
        // EXPECT_TRUE around == and not EXPECT_EQ, so a failure does not print whole binary files.
        // It is checked for each output, which shows the one that did the damage.
        EXPECT_TRUE(FolderContents(Base()) == baseFiles) << "the base was changed";
    }
    // From another working folder, by a relative path.
    std::string command = "cd " + Quote(temp.Path) + " && '" + WHEREABOUTS_DATA_TOOL + "' update ./base changes.tsv base/ 2>/dev/null";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_TRUE(FolderContents(Base()) == baseFiles);
    // A separate output folder is still written.
    std::ostringstream err;
    // Guards against a refusal that is too broad: the output lies beside the base, under the same
    // parent.
    EXPECT_EQ(RunUpdate(base, Changes().string(), (temp.Path / "upd").string(), err), 0) << err.str();
}

// For each command the output is once the input itself and once the parent folder that holds it.
TEST_F(UnsafePaths, BuildAndDumpRefuseAnOutputThatIsOrHoldsTheirInput) {
    struct Case {
        const char* Command;
        fs::path Input, Out;
    } const cases[] = {
        {"build", Src(), Src()},
        {"build", Src(), temp.Path},
        {"dump", Base(), Base()},
        {"dump", Base(), temp.Path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + c.Input.string() + " " + c.Out.string());
        std::ostringstream err;
        // Command is a char pointer, so it is made a std::string to compare the text and not the
        // address.
        int status = std::string(c.Command) == "build" ? RunBuild(c.Input.string(), c.Out.string(), err)
                                                       : RunDump(c.Input.string(), c.Out.string(), err);
        EXPECT_EQ(status, 1);
        EXPECT_NE(err.str().find("refusing"), std::string::npos) << err.str();
    }
    EXPECT_TRUE(FolderContents(Base()) == baseFiles);
    // The three source tables and nothing more: no built file was left among them.
    EXPECT_EQ(FolderContents(Src()).size(), 3u);
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here. The tool
// therefore has to look at the kind of file first, and the tests run it as a separate process that
// can be killed.
TEST_F(UnsafePaths, FifoNamedLikeADataFileIsReportedNotWaitedFor) {
    const std::string input = "'" + Base().string() + "'";
    const std::string names[] = {"CityCode.dat", "HandSetCode_14.dat"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fs::remove(Base() / name);
        // mkfifo fails if the name is taken, hence the removal just before. Removing a name that
        // does not exist is no error, so both names can go the same way.
        ASSERT_EQ(mkfifo((Base() / name).c_str(), 0600), 0);
        EXPECT_EQ(RunToolWithin("dump " + input + " " + Quote(temp.Path / "dumped")), 1);
        EXPECT_EQ(RunToolWithin("update " + input + " " + Quote(Changes()) + " " + Quote(temp.Path / "upd")), 1);
        std::string output;
        EXPECT_EQ(RunToolWithin("check " + input, &output), 1);
        EXPECT_NE(output.find(name + ": cannot read: not a regular file"), std::string::npos) << output;
        fs::remove(Base() / name);
        // Puts the file back only if the base had one of that name, so the next round and the
        // checks after the loop have one FIFO at a time to blame for a failure.
        if (baseFiles.count(name)) WriteText(Base() / name, baseFiles.at(name));
    }
    // A FIFO as the changes file or a source file.
    fs::remove(Changes());
    ASSERT_EQ(mkfifo(Changes().c_str(), 0600), 0);
    // The base is whole again here, so the changes file is what makes the command fail.
    EXPECT_EQ(RunToolWithin("update " + Quote(Base()) + " " + Quote(Changes()) + " " +
                                    Quote(temp.Path / "upd")),
              1);
    fs::remove(Src() / "mobile.tsv");
    ASSERT_EQ(mkfifo((Src() / "mobile.tsv").c_str(), 0600), 0);
    EXPECT_EQ(RunToolWithin("build " + Quote(Src()) + " " + Quote(temp.Path / "out")), 1);
}

}  // namespace
}  // namespace whereabouts::datakit::testing
