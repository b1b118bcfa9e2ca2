// Data file names, paths, and sizing and reading a file whole.
#include <gtest/gtest.h>

#include "dataset/data_files.h"
#include "support/this_program.h"
#include "test_folders.h"

namespace whereabouts {
namespace {

using namespace fixture;

// Copies up to the first NUL, so units left behind the terminator by an earlier, longer text take
// no part in a comparison.
std::u16string Text(const char16_t* text) { return std::u16string(text); }

class DataFilesTest : public DataFolderTest {};

TEST_F(DataFilesTest, IndexAddressesFolderAndName) {
    struct Case {
        int Index;
        std::u16string Expected;  // empty: the index names no table
    };
    // The file names are appended to these directly, so the folder text must already end in its
    // separator.
    const std::u16string base = FolderText(Base()), update = FolderText(Update());
    // An update index is the base index plus 100: 3 is the base CountryCode.dat, 103 the update's.
    // 1 and 101 are gaps inside the two ranges; -1, 13, 99 and 113 lie outside them.
    const Case cases[] = {
        {0, base + u"AllFileInfo.dat"},   {2, base + u"CityCode.dat"},
        {3, base + u"CountryCode.dat"},   {4, base + u"ProvinceAndCity.dat"},
        {5, base + u"CountryName.dat"},   {6, base + u"CompanyAndCard.dat"},
        {100, update + u"AllFileInfo.dat"}, {103, update + u"CountryCode.dat"},
        {106, update + u"CompanyAndCard.dat"},
        {7, base + u"ProvinceAndCityEn.dat"}, {112, update + u"NumberKind.dat"},
        {1, u""}, {101, u""}, {13, u""}, {99, u""}, {113, u""}, {-1, u""},
    };
    for (const Case& c : cases) {
        // Starts as "x", so that an empty result shows a refused index clearing the path, not
        // leaving it as it was.
        char16_t path[platform::MaxPathUnits] = {u'x'};
        EXPECT_EQ(DataFilePath(c.Index, path), c.Expected.empty() ? 0 : 1) << c.Index;
        EXPECT_EQ(Text(path), c.Expected) << c.Index;
    }
}

TEST(HandSetFileNames, PrefixIsWrittenInDecimalWithoutLeadingZeros) {
    const std::pair<std::int32_t, std::u16string> cases[] = {
        {13, u"HandSetCode_13"}, {5, u"HandSetCode_5"}, {0, u"HandSetCode_0"},
        {-7, u"HandSetCode_-7"}, {2147483647, u"HandSetCode_2147483647"},
    };
    for (const auto& [prefix, expected] : cases) {
        char16_t name[platform::MaxPathUnits];
        HandSetFileName(prefix, name);
        EXPECT_EQ(Text(name), expected);
    }
}

TEST(PathComposition, APathThatDoesNotFitIsRefusedNeverCut) {
    char16_t path[platform::MaxPathUnits];
    // MaxPathUnits - 1 units and the NUL fill the room exactly.
    constexpr std::size_t fill = platform::MaxPathUnits - 1;
    const std::u16string folder(fill - 15, u'a');  // "CountryCode.dat" is 15 units
    EXPECT_EQ(ComposePath(path, folder.c_str(), u"CountryCode", u".dat"), 1);
    EXPECT_EQ(Text(path).size(), fill);
    // One unit more: name and folder now take MaxPathUnits units, which leaves no room for the
    // NUL.
    const std::u16string longer(folder + u"a");
    EXPECT_EQ(ComposePath(path, longer.c_str(), u"CountryCode", u".dat"), 0);
    // The buffer still held the full path of the call before, so the refusal itself must have
    // emptied it.
    EXPECT_EQ(Text(path), u"");
}

TEST_F(DataFilesTest, AnEmptyBaseFolderNeverReadsFromTheCurrentFolder) {
    // With no base folder a file of the same name in the current folder
    // must not be taken for a data file.
    WriteFile(temp_.Path() / "CityCode.dat", Bytes(8, 1));
    const fs::path previous = fs::current_path();
    fs::current_path(temp_.Path());
    // With an empty folder text the composed path would be the bare "CityCode.dat", which the file
    // just written to the current folder would satisfy.
    BaseDataDir[0] = 0;
    std::uint32_t size = 77;
    EXPECT_EQ(DataFileSize(CityCodeFile, &size), 0);
    EXPECT_EQ(size, 0u);
    // The current folder belongs to the whole process. The checks above are EXPECT, not ASSERT, so
    // a failed one still gets here and restores it.
    fs::current_path(previous);
}

TEST_F(DataFilesTest, SizeAndReadOfEachKindOfFile) {
    struct Case {
        const char* What;
        int Kind;  // 0 missing, 1 regular file, 2 a folder of that name
        std::size_t FileBytes;
        std::uint32_t Room;
        int SizeResult;
        std::uint32_t SizeSeen;
        int ReadResult;
    };
    // The result, not the size, tells an empty file (1, size 0) from a missing one (0, size 0). A
    // file of 65 bytes has a size but is not read into 64.
    const Case cases[] = {
        {"missing", 0, 0, 64, 0, 0, 0},
        {"folder with the name", 2, 0, 64, 0, 0, 0},
        {"empty", 1, 0, 64, 1, 0, 1},
        {"smaller than room", 1, 40, 64, 1, 40, 1},
        {"exactly the room", 1, 64, 64, 1, 64, 1},
        {"larger than room", 1, 65, 64, 1, 65, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const fs::path file = Base() / "CountryName.dat";
        // Also clears the folder that the second case leaves under this name, where the next case
        // writes a regular file.
        fs::remove_all(file);
        Bytes content(c.FileBytes);
        // Values run from 1 to at most 65, so no content byte equals the 0xEE filling of the
        // buffer.
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<unsigned char>(i + 1);
        if (c.Kind == 1) WriteFile(file, content);
        if (c.Kind == 2) fs::create_directories(file);

        // Unlike ReadDataFile, DataFileSize sets the size to 0 when it fails, so this value must
        // never survive.
        std::uint32_t size = 12345;
        EXPECT_EQ(DataFileSize(CountryNameFile, &size), c.SizeResult);
        EXPECT_EQ(size, c.SizeSeen);

        // A buffer with a guard after the room: nothing is ever written there,
        // and on failure nothing at all.
        Bytes buffer(c.Room + 16, 0xEE);
        size = 12345;
        EXPECT_EQ(ReadDataFile(CountryNameFile, &size, buffer.data(), c.Room), c.ReadResult);
        if (c.ReadResult == 1) {
            EXPECT_EQ(size, c.FileBytes);
            EXPECT_TRUE(std::equal(content.begin(), content.end(), buffer.begin()));
            // Checked from the end of the content, not of the room: with 40 bytes read into 64,
            // the 24 unused bytes and the 16 guard bytes must all be untouched.
            EXPECT_TRUE(std::all_of(buffer.begin() + c.FileBytes, buffer.end(),
                                    [](unsigned char b) { return b == 0xEE; }));
        } else {
            EXPECT_EQ(size, 12345u) << "size is written only on success";
            EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(),
                                    [](unsigned char b) { return b == 0xEE; }));
        }
    }
}

TEST_F(DataFilesTest, UpdateIndexReadsTheUpdateFolder) {
    WriteFile(Base() / "CityCode.dat", Bytes(8, 1));
    WriteFile(Update() / "CityCode.dat", Bytes(12, 2));
    std::uint32_t size = 0;
    Bytes buffer(16, 0);
    ASSERT_EQ(ReadDataFile(CityCodeFile + UpdateIndexOffset, &size, buffer.data(), 16), 1);
    EXPECT_EQ(size, 12u);
    // The last byte of the update file; the base file's 8 bytes would not reach it and would leave
    // 0.
    EXPECT_EQ(buffer[11], 2);
}

TEST(BaseFolder, IsTheExecutablesFolderWithTelCodeData) {
    const fs::path exe = testing::ThisProgram();
    // An empty path would make the expected folder a relative "TelCodeData", so the comparison
    // below would mean nothing.
    ASSERT_FALSE(exe.empty());
    const std::u16string expected = FolderText(exe.parent_path() / "TelCodeData");
    FillBaseDataDirFromExecutable();
    EXPECT_EQ(Text(BaseDataDir), expected);
}

}  // namespace
}  // namespace whereabouts
