// Update folders as whole commands see them: bound to their base, kept
// across updates, dumped, compared and named by their provenance.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include <cstdio>
#include <functional>

#include "datakit/datakit.h"
#include "datakit_fixture.h"
#include "dataset/data_set_info.h"

namespace whereabouts::datakit::testing {
namespace {

// The tests share one pattern: SetUp builds "base" from "src", Changes() writes a change file and
// returns its path, Update() applies it to the base, and Diff() or a check looks at the result.
// All folders lie under one temporary folder and are named relative to it.
class UpdateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSource(temp.Path / "src", "1380000\t1380099\t北京市\t北京市\t中国移动\n"
                                        "1390000\t1390009\t广东省\t深圳市\t中国联通\n");
        // The source carries its own information file, so the built base has a known origin and
        // date that later tests look for.
        WriteText(temp.Path / "src" / "DataSetInfo.txt", "source=a test source 1.0\ndate=2020-01-02\n");
        ASSERT_EQ(RunBuild(Path("src"), Path("base"), err), 0) << err.str();
    }
    // Only the mobile table varies between callers. Two folders written this way have the same
    // code tables, so any difference between their builds comes from the mobile blocks. A test
    // that needs other code tables overwrites them after this call.
    void WriteSource(const fs::path& folder, const std::string& mobile) {
        fs::create_directories(folder);
        WriteText(folder / "mobile.tsv", mobile);
        WriteText(folder / "areacodes.tsv", "0755\t广东省\t深圳市\n010\t北京市\t北京市\n");
        WriteText(folder / "callingcodes.tsv", "1\t美国\n");
    }
    std::string Path(const char* name) const { return (temp.Path / name).string(); }
    // Returns the path so that the call can stand inside the call of Update(). Using a name again
    // overwrites the earlier change file.
    std::string Changes(const char* name, const std::string& text) {
        WriteText(temp.Path / name, text);
        return Path(name);
    }
    // Works against "base" only; a test with another base calls RunUpdate itself. The summary is
    // emptied for each update, but err goes on collecting, so a test that looks for a message in
    // err must clear it first.
    int Update(const std::string& changes, const char* out, UpdateOptions options = {}) {
        summary.str("");
        return RunUpdate(Path("base"), changes, Path(out), err, options, summary);
    }
    // An empty update path compares a base by itself. The differences are returned as text, and
    // the status comes back through the reference: 0 for the same answers, 1 for differences, 2
    // when a folder cannot be compared.
    std::string Diff(const std::string& a, const std::string& updateA, const std::string& b, const std::string& updateB,
                     int& status) {
        std::ostringstream out;
        status = RunDiff(a, updateA, b, updateB, out, err);
        return out.str();
    }

    TempFolder temp;
    std::ostringstream err, summary;
};

TEST_F(UpdateFolder, RecordsItsBaseAndACheckWithAnotherBaseSaysSoWithTheRemedy) {
    ASSERT_EQ(Update(Changes("c.tsv", "1990000\t\t广东省\t深圳市\t中国电信\n"), "upd"), 0) << err.str();
    // The lambda is there to hold the text in a variable: begin and end must come from the same
    // string, which two separate calls of ReadText would not give.
    const DataSetInfo info = ParseDataSetInfo(
        [&] { std::string t = ReadText(temp.Path / "upd" / "DataSetInfo.txt"); return std::vector<std::uint8_t>(t.begin(), t.end()); }());
    DataSetFiles base;
    for (const auto& [name, text] : FolderContents(temp.Path / "base"))
        base[name] = std::vector<std::uint8_t>(text.begin(), text.end());
    // The fingerprint is worked out again from the files on disk, so the recorded one is checked
    // against the base's contents and not just against itself.
    EXPECT_EQ(info.MadeForBase, FingerprintHex(FolderFingerprint(base)));
    // The file name alone is recorded, without its folder.
    EXPECT_EQ(info.From, std::vector<std::string>{"c.tsv"});
    EXPECT_FALSE(info.Date.empty());

    // The base rebuilt with one more block: another base.
    WriteSource(temp.Path / "src2", "1380000\t1380099\t北京市\t北京市\t中国移动\n"
                                     "1390000\t1390010\t广东省\t深圳市\t中国联通\n");
    ASSERT_EQ(RunBuild(Path("src2"), Path("base2"), err), 0);
    // One block more, 1390010, is enough to give base2 another fingerprint, so the update is no
    // longer taken as made for it.
    DataSetCheck check = CheckDataFolders(Path("base2"), Path("upd"));
    EXPECT_TRUE(check.UpdateIgnored);
    // Must stop the test on failure, as the next lines read the first finding.
    ASSERT_EQ(check.Problems(), 1);
    EXPECT_EQ(check.Findings[0].Text, Path("upd") + ": made for another base (" + info.MadeForBase + ", not " +
                                          Path("base2") + "'s " + check.Fingerprint + "): the library uses " +
                                          Path("base2") + " alone, without any file of " + Path("upd") +
                                          "; make the update again against this base: whereabouts-data update " +
                                          Path("base2") + " CHANGES " + Path("upd"));
    // The update changed only mobile blocks, so they are all that is lost when it is set aside.
    EXPECT_EQ(check.Findings[0].Lost, unsigned{LostMobile});
    // The same update folder with its own base has no problem, so the finding above comes from the
    // pairing and not from the folder.
    EXPECT_EQ(CheckDataFolders(Path("base"), Path("upd")).Problems(), 0);
}

// Every update into the same folder adds its source to the provenance. The
// tool keeps the last 20 and the count of the others, so that however many
// updates with however long names it makes, the information file stays one
// the library reads, and the folder still names its base.
TEST_F(UpdateFolder, ManyUpdatesKeepTheInformationFileWithinWhatTheLibraryReads) {
    // Each round updates the same folder without replacing it, so the list of sources grows by one
    // each time.
    for (int i = 1; i <= 72; ++i) {
        char name[256];
        // %0200d writes 200 zeros, which makes each name 223 characters long and fits the buffer
        // of 256. A "from=" line is then 229 bytes, and 72 of them would take 16488, more than the
        // 16384 the library reads. With 71 they would still fit.
        std::snprintf(name, sizeof name, "mobile-changes-%03d-%0200d.tsv", i, 0);
        // 10 + i runs from 11 to 82, two digits throughout, so every round has a valid seven-digit
        // block of its own, from 1990011 to 1990082.
        const std::string line = "19900" + std::to_string(10 + i) + "\t\t广东省\t深圳市\t中国电信\n";
        ASSERT_EQ(Update(Changes(name, line), "upd"), 0) << err.str();
    }
    const std::string text = ReadText(temp.Path / "upd" / "DataSetInfo.txt");
    EXPECT_LE(text.size(), InfoFileMaxBytes);
    const DataSetInfo info = ParseDataSetInfo(std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_TRUE(info.BindingProblem.empty());
    // 72 updates less the 20 kept by name.
    EXPECT_EQ(info.FromEarlier, 52u);
    // Stops the test on failure, since front() and back() need a list that is not empty.
    ASSERT_EQ(info.From.size(), 20u);
    // The sources kept are 053 to 072, oldest first. Nineteen characters cover
    // "mobile-changes-053-" and leave out the long run of zeros.
    EXPECT_EQ(info.From.front().compare(0, 19, "mobile-changes-053-"), 0) << info.From.front();
    EXPECT_EQ(info.From.back().compare(0, 19, "mobile-changes-072-"), 0) << info.From.back();
    EXPECT_NE(ProvenanceText(info).find("52 earlier files and mobile-changes-053-"), std::string::npos);

    // Still bound to its base: with another one it is set aside.
    WriteSource(temp.Path / "src2", "1380000\t1380099\t北京市\t北京市\t中国移动\n");
    ASSERT_EQ(RunBuild(Path("src2"), Path("base2"), err), 0);
    // The second base lacks the 1390000 blocks, so it differs from the first. That the update is
    // ignored shows the made-for-base line survived the shortening of the list.
    EXPECT_TRUE(CheckDataFolders(Path("base2"), Path("upd")).UpdateIgnored);
    EXPECT_EQ(CheckDataFolders(Path("base"), Path("upd")).Problems(), 0);
}

// An update folder whose information file is there but cannot be read
// vouches for no base: check says why, and fails.
TEST_F(UpdateFolder, AnInformationFileThatCannotBeReadIsAProblemOfCheck) {
    ASSERT_EQ(Update(Changes("a.tsv", "1990000\t\t广东省\t深圳市\t中国电信\n"), "upd"), 0) << err.str();
    const fs::path info = temp.Path / "upd" / "DataSetInfo.txt";
    // Place puts something in the way of the information file, and Why is the reason check must
    // then give.
    struct Case {
        const char* What;
        std::function<void()> Place;
        std::string Why;
    };
    // /dev/zero never ends, so reading it through the link until its end would not return. The
    // last case is a regular file, where size is the obstacle: 64 * 1000 * 1000 is the 64000000 of
    // the message.
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(info); }, "cannot read: not a regular file"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(info.c_str(), 0600), 0); }, "cannot read: not a regular file"},
        {"a link to a device", [&] { fs::create_symlink("/dev/zero", info); }, "cannot read: not a regular file"},
        {"64 MB of nothing", [&] { WriteText(info, std::string(64 * 1000 * 1000, '\0')); },
         "64000000 bytes, more than 16384, with no made-for-base line in the first 16384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The first round removes the real file, later ones what the round before put there.
        // remove_all also takes a folder, and it removes a link itself and not its target.
        fs::remove_all(info);
        // An ASSERT inside the lambda leaves only the lambda, so the checks below run even if the
        // FIFO could not be made.
        c.Place();
        std::ostringstream out;
        // The update folder's tables are unchanged here, yet check must fail: without a readable
        // information file they cannot be tied to the base.
        EXPECT_EQ(RunCheck(Path("base"), Path("upd"), out), 1);
        EXPECT_NE(out.str().find(Path("upd") + "/DataSetInfo.txt: " + c.Why +
                                 ", so the update folder vouches for no base: the library uses " + Path("base") +
                                 " alone"),
                  std::string::npos)
            << out.str();
    }
}

// A change file that holds no change (empty, or nothing but a header) is
// refused: nothing is written, and an existing update folder stays as it is.
TEST_F(UpdateFolder, AChangeFileWithoutChangesIsRefusedAndWritesNothing) {
    // A real update comes first, so that there is something for the refused ones to damage.
    ASSERT_EQ(Update(Changes("a.tsv", "1990000\t\t广东省\t深圳市\t中国电信\n"), "upd"), 0) << err.str();
    const auto before = FolderContents(temp.Path / "upd");
    for (const char* text : {"", "# first\tlast\tprovince\tcity\tcarrier\n"}) {
        // PrintToString makes the empty text and the tabs visible in the trace.
        SCOPED_TRACE(::testing::PrintToString(text));
        // Without this the message from the first text would still be there and could satisfy the
        // search for the second.
        err.str("");
        EXPECT_EQ(Update(Changes("none.tsv", text), "upd"), 1);
        EXPECT_NE(err.str().find("none.tsv: holds no change; nothing written"), std::string::npos) << err.str();
        EXPECT_EQ(FolderContents(temp.Path / "upd"), before);
    }
}

// Follows one update folder through four updates. The three that do not replace build on each
// other; the last starts again from the base.
TEST_F(UpdateFolder, ASecondUpdateKeepsTheFirstsChangesLaterWinning) {
    // Each update brings a name of its own: the first one's names keep
    // their indexes when the second appends its own.
    ASSERT_EQ(Update(Changes("a.tsv", "1990000\t1990001\t广东省\t深圳市\t中国电信\n1380000\t\t广东省\t深圳市\t中国移动\n"
                                      "1990003\t\t上海市\t上海市\t中国电信\n"),
                     "upd"), 0) << err.str();
    // 1990001 was set by the first update and is given again with another city; 1990005 is new.
    // With the first option set, the expected summary also lists the single blocks.
    ASSERT_EQ(Update(Changes("b.tsv", "1990001\t\t北京市\t北京市\t中国电信\n1990005\t\t海南省\t三亚市\t中国电信\n"), "upd",
                     {true, false, false}), 0) << err.str();
    // Changes are counted against the base together with the earlier update, so 1990001 is a
    // change from 深圳市. The comparison with the base alone below shows the same block as added.
    EXPECT_EQ(summary.str(), "~ 1990001 广东省，深圳市 中国电信 → 北京市 中国电信\n"
                             "+ 1990005 海南省，三亚市 中国电信\n" + Path("upd") +
                                 ": 1 blocks added, 1 changed, 0 unchanged (changes of earlier updates kept)\n"
                                 "  19: 1 added, 1 changed, 0 unchanged\n");
    int status;
    // All changes of both updates show at once: 1990000, 1990003 and 1380000 from the first,
    // 1990001 and 1990005 as the second left them. That makes four added and one changed.
    EXPECT_EQ(Diff(Path("base"), "", Path("base"), Path("upd"), status),
              "~ 1380000 北京市 中国移动 → 广东省，深圳市 中国移动\n"
              "+ 1990000 广东省，深圳市 中国电信\n"
              "+ 1990001 北京市 中国电信\n"
              "+ 1990003 上海市 中国电信\n"
              "+ 1990005 海南省，三亚市 中国电信\n"
              "mobile blocks: 4 added, 0 removed, 1 changed; area codes: 0 added, 0 removed, 0 changed; "
              "calling codes: 0 added, 0 removed, 0 changed\n");
    EXPECT_EQ(status, 1);
    const std::string info = ReadText(temp.Path / "upd" / "DataSetInfo.txt");
    // The sources stand in the order they were applied.
    EXPECT_NE(info.find("from=a.tsv\nfrom=b.tsv\n"), std::string::npos) << info;
    // A table that no change of blocks writes, put there by hand, is kept.
    fs::copy_file(temp.Path / "base" / "CountryName.dat", temp.Path / "upd" / "CountryName.dat");
    // Touches only blocks that begin with 19, so any other table must be carried over and not
    // rebuilt.
    ASSERT_EQ(Update(Changes("c.tsv", "1990006\t\t北京市\t北京市\t中国电信\n"), "upd"), 0) << err.str();
    EXPECT_EQ(ReadText(temp.Path / "upd" / "CountryName.dat"), ReadText(temp.Path / "base" / "CountryName.dat"));
    // This table came from the first update's change to 1380000. Neither later update has a block
    // that begins with 13, so its presence shows that old tables are kept.
    EXPECT_TRUE(fs::exists(temp.Path / "upd" / "HandSetCode_13.dat"));

    // --replace starts afresh.
    ASSERT_EQ(Update(Changes("d.tsv", "1990009\t\t北京市\t北京市\t中国电信\n"), "upd", {false, false, true}), 0);
    // Only the block of d.tsv differs from the base now; all that a, b and c brought is gone.
    EXPECT_EQ(Diff(Path("base"), "", Path("base"), Path("upd"), status),
              "+ 1990009 北京市 中国电信\nmobile blocks: 1 added, 0 removed, 0 changed; area codes: 0 added, 0 removed, "
              "0 changed; calling codes: 0 added, 0 removed, 0 changed\n");
}

// Adding to an update folder is only possible when it names the base given. Both ways to fail that
// are tried: it names another one, or none.
TEST_F(UpdateFolder, AnOutOfAnotherBaseOrOfNoKnownBaseIsRefusedWithTheRemedy) {
    ASSERT_EQ(Update(Changes("a.tsv", "1990000\t\t广东省\t深圳市\t中国电信\n"), "upd"), 0);
    WriteSource(temp.Path / "src2", "1380000\t1380098\t北京市\t北京市\t中国移动\n");
    ASSERT_EQ(RunBuild(Path("src2"), Path("base2"), err), 0);
    const std::string before = ReadText(temp.Path / "upd" / "HandSetCode_19.dat");
    err.str("");
    // Called directly because Update() is tied to "base". The change file itself is good, so the
    // output folder is the reason for the refusal.
    EXPECT_EQ(RunUpdate(Path("base2"), Path("a.tsv"), Path("upd"), err, {}, summary), 1);
    EXPECT_NE(err.str().find(": an update folder made for another base ("), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("give --replace to start it afresh against " + Path("base2")), std::string::npos);
    // The refusal must come before anything is written.
    EXPECT_EQ(ReadText(temp.Path / "upd" / "HandSetCode_19.dat"), before);

    // An update folder made elsewhere, which names no base.
    fs::remove(temp.Path / "upd" / "DataSetInfo.txt");
    err.str("");
    EXPECT_EQ(Update(Path("a.tsv"), "upd"), 1);
    EXPECT_NE(err.str().find("does not name its base"), std::string::npos) << err.str();
    // With the replace option the old contents do not count, so the missing base name is no
    // obstacle. The same change file was refused just above without it.
    EXPECT_EQ(Update(Path("a.tsv"), "upd", {false, false, true}), 0) << err.str();
}

// Goes full circle: update, dump both folders into one source, build that, and compare answers. A
// block the dump lost or altered would show as a difference.
TEST_F(UpdateFolder, DumpOfBaseWithUpdateBuildsBackToTheSameAnswers) {
    // The input is a comma-separated table with a Chinese header and short names such as 广东 and
    // 电信, and the second option is set for it. One block is new and one, 1380005, splits a range
    // of the base.
    ASSERT_EQ(Update(Changes("a.csv", "号段,省份,城市,运营商\n1990000,广东,深圳,电信\n1380005,海南,三亚,移动\n"), "upd",
                     {false, true, false}), 0) << err.str();
    ASSERT_EQ(RunDump(Path("base"), Path("upd"), Path("dumped"), err), 0) << err.str();
    ASSERT_EQ(RunBuild(Path("dumped"), Path("rebuilt"), err), 0) << err.str();
    int status;
    // The left side is base plus update, the right side a single folder with no update, so the
    // change must have become part of the rebuilt data.
    EXPECT_EQ(Diff(Path("base"), Path("upd"), Path("rebuilt"), "", status),
              "mobile blocks: 0 added, 0 removed, 0 changed; area codes: 0 added, 0 removed, 0 changed; calling codes: "
              "0 added, 0 removed, 0 changed\n");
    EXPECT_EQ(status, 0);
    // The provenance goes along: the base's source, the update's files.
    const std::string info = ReadText(temp.Path / "rebuilt" / "DataSetInfo.txt");
    // rfind with position 0 finds the text only at the very start, so the base's source has to be
    // the first line.
    EXPECT_EQ(info.rfind("source=a test source 1.0\n", 0), 0u) << info;
    EXPECT_NE(info.find("from=a.csv\n"), std::string::npos) << info;
}

TEST_F(UpdateFolder, DiffComparesAnswersNotBytes) {
    // The same answers from name tables numbered the other way round.
    WriteSource(temp.Path / "src2", "1390000\t1390009\t广东省\t深圳市\t中国联通\n"
                                     "1380000\t1380099\t北京市\t北京市\t中国移动\n");
    ASSERT_EQ(RunBuild(Path("src2"), Path("other"), err), 0);
    // Makes sure the case is real: if the name tables were the same, equal answers would prove
    // nothing.
    ASSERT_NE(ReadText(temp.Path / "base" / "ProvinceAndCity.dat"), ReadText(temp.Path / "other" / "ProvinceAndCity.dat"));
    int status;
    // Only the status matters here, so the text is dropped.
    Diff(Path("base"), "", Path("other"), "", status);
    EXPECT_EQ(status, 0);

    WriteSource(temp.Path / "src3", "1380000\t1380098\t北京市\t北京市\t中国移动\n"
                                     "1390000\t1390009\t广东省\t广州市\t中国联通\n");
    // These two writes must follow WriteSource, which writes all three tables and would undo them.
    WriteText(temp.Path / "src3" / "callingcodes.tsv", "1\t美国\n1\t加拿大\n44\t英国\n");
    WriteText(temp.Path / "src3" / "areacodes.tsv", "0755\t广东省\t深圳市\n");
    ASSERT_EQ(RunBuild(Path("src3"), Path("third"), err), 0);
    // Ten neighbouring blocks with the same change are shown as one range but counted one by one,
    // hence "10 changed". 1380099 is missing because the new range ends at 1380098. Code 1 gains a
    // country and so is changed, while 44 is new.
    EXPECT_EQ(Diff(Path("base"), "", Path("third"), "", status),
              "- 1380099 北京市 中国移动\n"
              "~ 1390000-1390009 广东省，深圳市 中国联通 → 广东省，广州市 中国联通\n"
              "- 010 北京市，北京市\n"
              "~ +1 美国 → 美国，加拿大\n"
              "+ +44 英国\n"
              "mobile blocks: 0 added, 1 removed, 10 changed; area codes: 0 added, 1 removed, 0 changed; calling codes: "
              "1 added, 0 removed, 1 changed\n");
    EXPECT_EQ(status, 1);
    // A folder that does not exist gives 2, so a caller can tell a failed comparison from one that
    // found differences. summary serves only as a place for the output.
    EXPECT_EQ(RunDiff(Path("base"), "", Path("missing"), "", summary, err), 2);
}

TEST_F(UpdateFolder, CheckShowsWhereTheDataCameFrom) {
    ASSERT_EQ(Update(Changes("a.tsv", "1990000\t\t广东省\t深圳市\t中国电信\n"), "upd"), 0);
    std::ostringstream out;
    EXPECT_EQ(RunCheck(Path("base"), Path("upd"), out), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find(Path("base") + ": data from a test source 1.0, made 2020-01-02\n"), std::string::npos) << text;
    // The search ends after "made " because the update's date is set when the test runs, while the
    // base's date above comes from the fixture's source.
    EXPECT_NE(text.find(Path("upd") + ": data from a.tsv, made "), std::string::npos) << text;
    EXPECT_NE(text.find(", for this base\n"), std::string::npos) << text;
}

// A pipe is not a regular file either, but this one has its data and its end already, so reading
// it cannot hang.
TEST_F(UpdateFolder, ChangesMayComeThroughAPipe) {
    // As "update BASE <(command) OUT" gives them: a pipe with its writer.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string text = "1990000\t\t广东省\t深圳市\t中国电信\n";
    // Written before anyone reads, which works only because the short text fits in the pipe's
    // buffer; a long one would block here.
    ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The reader sees the end of the data only when no write end is open, so without this the
    // update below would wait for more.
    close(ends[1]);
    // The path names a descriptor of this process. That works because RunUpdate runs here and not
    // in a separate program, and the read end must stay open until it returns.
    EXPECT_EQ(Update("/dev/fd/" + std::to_string(ends[0]), "upd"), 0) << err.str();
    close(ends[0]);
    EXPECT_TRUE(fs::exists(temp.Path / "upd" / "HandSetCode_19.dat"));
}

}  // namespace
}  // namespace whereabouts::datakit::testing
