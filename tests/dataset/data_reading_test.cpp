// One reading of the data folders: the fingerprint of the data it would
// load, and an update folder bound to another base set aside.
#include <gtest/gtest.h>

#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "dataset/data_reading.h"
#include "dataset/data_set_info.h"
#include "dataset/plan_data_set.h"
#include "dataset/region_descriptor.h"
#include "test_folders.h"
#include "whereabouts.h"

namespace whereabouts {
namespace {

using namespace fixture;

class ReadingTest : public DataFolderTest {
protected:
    void TearDown() override {
        EndDataReading();
        QueryWhereabouts.ViewBase = nullptr;
        DataFolderTest::TearDown();
    }
    void WriteBase(const fs::path& folder) {
        SmallDataSet::WriteFixedTables(folder);
        WriteFile(folder / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 0, 1)}));
        WriteFile(folder / HandSetFile(15), BytesOf(std::vector{HandSet(12345, 1, 0)}));
    }
    // The fingerprints of the region this data loads and of the base
    // folder, in one reading.
    std::pair<Fingerprint, Fingerprint> Prints(std::uint32_t layoutVersion = RegionLayoutVersion) {
        EXPECT_TRUE(BeginDataReading(platform::MonotonicMilliseconds() + 1000));
        testing::ResetQueryObject();
        EXPECT_NE(PlanDataSetFromReading(), 0u);
        const Fingerprint data = ReadingRegionFingerprint(layoutVersion);
        const Fingerprint base = ReadingFolderFingerprint(BaseFolderKind);
        EndDataReading();
        return {data, base};
    }
    // Plans and loads this process's data into memory of its own, as a
    // private region would, and answers number from it.
    std::string Answer(const std::string& number) {
        if (view_.empty()) {
            testing::ResetQueryObject();
            if (PlanDataSet() == 0) return "no plan";
            viewSize_ = PlannedSectionBytes();
            view_.assign(viewSize_ / 8, 0);
            if (!LoadAndPublishRegion(view_.data(), viewSize_)) return "no load";
        }
        const std::u16string wide(number.begin(), number.end());
        char16_t answer[WHEREABOUTS_ANSWER_UNITS];
        if (GetWhereabouts(wide.c_str(), answer) != WHEREABOUTS_ANSWERED) return "";
        return testing::Utf8(answer);
    }
    void Forget() {
        QueryWhereabouts.ViewBase = nullptr;
        view_.clear();
    }

    std::size_t viewSize_ = 0;
    std::vector<std::uint64_t> view_;
};

TEST_F(ReadingTest, TheBaseFolderIsFingerprintedByTheSharedConvention) {
    WriteBase(Base());
    WriteFile(Base() / HandSetFile(99), Bytes{});
    WriteFile(Base() / "HandSetCode_5.dat", Bytes(8));  // no table: not covered
    EXPECT_EQ(Text(Prints().second), Text(FolderPrintByConvention(Base())));
}

// What the data fingerprint tells apart, and what it does not.
TEST_F(ReadingTest, TheDataFingerprintFollowsTheContentOfEveryTableNotItsPlace) {
    WriteBase(Base());
    const Fingerprint original = Prints().first;
    struct Folders {
        fs::path Base, Update, Temp;
    };
    struct Case {
        const char* What;
        std::function<void(const Folders&)> Change;
        bool Same;
    };
    const Case cases[] = {
        {"an identical copy in another base folder",
         [](const Folders& f) {
             const fs::path copy = f.Temp / "copy";
             fs::copy(f.Base, copy);
             SetFolder(BaseDataDir, FolderText(copy));
         },
         true},
        {"an empty update folder, or none", [](const Folders& f) { fs::remove_all(f.Update); }, true},
        {"a file other than a table", [](const Folders& f) { WriteFile(f.Base / "notes.txt", Bytes(3)); }, true},
        {"one byte of a handset table",
         [](const Folders& f) { WriteFile(f.Base / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 0, 2)})); },
         false},
        {"a handset table under another prefix",
         [](const Folders& f) { fs::rename(f.Base / HandSetFile(15), f.Base / HandSetFile(16)); },
         false},
        {"a name table changed",
         [](const Folders& f) { WriteFile(f.Base / "ProvinceAndCity.dat", ProvinceAndCityTable({{"北京", {"北京"}}})); },
         false},
        {"an empty update handset file, which loads nothing",
         [](const Folders& f) { WriteFile(f.Update / HandSetFile(13), Bytes{}); }, true},
        {"an update record", [](const Folders& f) { WriteFile(f.Update / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 0, 1)})); }, false},
        {"an update copy of a name table",
         [](const Folders& f) { fs::copy(f.Base / "CountryName.dat", f.Update / "CountryName.dat"); }, false},
        {"the same table as update instead of base",
         [](const Folders& f) { fs::rename(f.Base / HandSetFile(15), f.Update / HandSetFile(15)); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(Base());
        fs::remove_all(Update());
        fs::create_directories(Update());
        SetFolder(BaseDataDir, FolderText(Base()));
        WriteBase(Base());
        c.Change(Folders{Base(), Update(), temp_.Path()});
        EXPECT_EQ(Prints().first == original, c.Same);
    }
}

// What a creator's load fingerprints as it reads is what a process that
// attaches computes from the same files; a build of another layout version
// computes another fingerprint of them.
TEST_F(ReadingTest, TheLoadFingerprintsWhatAnAttacherComputesForTheSameFiles) {
    WriteBase(Base());
    WriteFile(Update() / HandSetFile(13), BytesOf(std::vector{HandSet(90000, 1, 0)}));
    WriteFile(Update() / HandSetFile(18), BytesOf(std::vector{HandSet(1, 0, 2)}));
    WriteFile(Update() / "CountryName.dat", ReadFile(Base() / "CountryName.dat"));
    WriteFile(Update() / "AllFileInfo.dat", ReadFile(Base() / "AllFileInfo.dat"));
    const auto [computed, base] = Prints();
    EXPECT_FALSE(computed == Prints(RegionLayoutVersion + 1).first);

    ASSERT_TRUE(BeginDataReading(platform::MonotonicMilliseconds() + 1000));
    testing::ResetQueryObject();
    ASSERT_NE(PlanDataSetFromReading(), 0u);
    viewSize_ = PlannedSectionBytes();
    view_.assign(viewSize_ / 8, 0);
    Fingerprint loaded;
    ASSERT_EQ(LoadAndPublishRegion(view_.data(), viewSize_, &loaded), 1);
    EndDataReading();
    EXPECT_EQ(Text(loaded), Text(computed));
    EXPECT_EQ(Text(PrintOf(*DescriptorOf(view_.data(), viewSize_))), Text(computed));
    EXPECT_EQ(Answer("13900001111"), "北京") << "the update was loaded";
}

#ifndef _WIN32
// A table the process cannot read counts as absent: its region holds
// nothing of it, and says so.
TEST_F(ReadingTest, AnUnreadableTableCountsAsAbsent) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    WriteBase(Base());
    fs::remove(Base() / HandSetFile(15));
    const Fingerprint without = Prints().first;
    WriteBase(Base());
    fs::permissions(Base() / HandSetFile(15), fs::perms::none);
    EXPECT_EQ(Text(Prints().first), Text(without));
    EXPECT_EQ(Answer("15123451111"), "");
    EXPECT_EQ(Answer("13812345678"), "广东，深圳");
    fs::permissions(Base() / HandSetFile(15), fs::perms::owner_all);
}
#endif

// An update made for another base carries another numbering of the names:
// the base is then used alone, and so it is when the update folder's
// information file is there but its binding cannot be read. Odd but
// readable files bind as written. Without an information file, or without a
// binding in it, the update is used as it always was.
TEST_F(ReadingTest, AnUpdateFolderMadeForAnotherBaseIsSetAside) {
    WriteBase(Base());
    // The update's own numbering of the names, and a block the base lacks.
    WriteFile(Update() / "ProvinceAndCity.dat",
              ProvinceAndCityTable({{"北京", {"北京"}}, {"广东", {"广州", "深圳", "佛山"}}}));
    WriteFile(Update() / HandSetFile(13), BytesOf(std::vector{HandSet(81234, 1, 1), HandSet(90000, 0, 0)}));
    const std::string base = Text(FolderPrintByConvention(Base()));
    std::string other = base;
    other[0] = other[0] == '0' ? '1' : '0';

    // Written in place of the information file: text, or something that
    // is not a file to be read.
    struct Case {
        const char* What;
        std::function<void(const fs::path&)> Write;  // nullptr: no information file
        bool SetAside;
    };
    const auto text = [](std::string t) { return [t](const fs::path& p) { WriteFile(p, Bytes(t.begin(), t.end())); }; };
    const std::string forBase = "source=test\nmade-for-base=" + base + "\n";
    const std::string forOther = "made-for-base=" + other + "\r\ndate=2026-12-18\n";
    const std::string twice = "made-for-base=" + other + "\nmade-for-base=" + base + "\n";
    std::string upper = base;
    for (char& ch : upper) ch = (ch >= 'a' && ch <= 'f') ? static_cast<char>(ch - 'a' + 'A') : ch;
    // Provenance of many updates after the binding, as the data tool wrote
    // it before it kept the file small.
    const std::string longForBase = "made-for-base=" + base + "\n" + std::string(2 * InfoFileMaxBytes, '#');
    const std::string longUnbound = "source=test\n" + std::string(2 * InfoFileMaxBytes, '#');
    const Case cases[] = {
        {"no information file", nullptr, false},
        {"no binding in it", text("source=test\n"), false},
        {"made for this base", text(forBase), false},
        {"made for this base, in capitals", text("made-for-base=" + upper + "\n"), false},
        {"with a byte order mark, blanks and a key in capitals",
         text("\xEF\xBB\xBF Made-For-Base = " + base + " \r\n"), false},
        {"made for this base, in a file longer than the library reads", text(longForBase), false},
        {"made for another base", text(forOther), true},
        {"the first of two bindings counts", text(twice), true},
        {"a binding that is no fingerprint", text("made-for-base=yesterday\n"), true},
        {"longer than the library reads, without a binding in what it reads", text(longUnbound), true},
        {"a folder in its place", [](const fs::path& p) { fs::create_directory(p); }, true},
#ifndef _WIN32
        {"a FIFO in its place", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, true},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, true},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Forget();
        fs::remove_all(Update() / DataSetInfoFileNameUtf8);
        if (c.Write) c.Write(Update() / DataSetInfoFileNameUtf8);

        ASSERT_TRUE(BeginDataReading(platform::MonotonicMilliseconds() + 1000));
        EXPECT_EQ(ReadingUpdateBinding().SetAside, c.SetAside);
        EndDataReading();
        if (c.SetAside) {
            EXPECT_EQ(Answer("13812345678"), "广东，深圳");
            EXPECT_EQ(Answer("15123451111"), "北京");
            EXPECT_EQ(Answer("13900001111"), "") << "no record of the update";
        } else {
            EXPECT_EQ(Answer("13812345678"), "广东，深圳");
            EXPECT_EQ(Answer("15123451111"), "广东，广州") << "the base's record, named by the update";
            EXPECT_EQ(Answer("13900001111"), "北京");
        }
    }
}

}  // namespace
}  // namespace whereabouts
