// The fingerprint of a folder's tables by the convention the library
// follows too, and the reading of the information file.
#include "datakit/datakit.h"
#include "datakit_fixture.h"
#include "dataset/data_set_info.h"

namespace whereabouts::datakit::testing {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Fingerprint, CoversTheTablesInTheAgreedOrderAndNothingElse) {
    DataSetFiles files = {{"AllFileInfo.dat", Bytes("a")}, {"CityCode.dat", Bytes("c")},
                          {"CountryCode.dat", Bytes("cc")}, {"ProvinceAndCity.dat", Bytes("p")},
                          {"CountryName.dat", Bytes("n")}, {"CompanyAndCard.dat", {}},
                          {"HandSetCode_19.dat", Bytes("19")}, {"HandSetCode_13.dat", Bytes("13")}};
    // By hand: the fixed tables by file index 0, 2, 3, 4, 5, 6, then the
    // handset tables by ascending prefix.
    FingerprintHasher hasher;
    hasher.AddTable(FixedTableTag(0), "a", 1);
    hasher.AddTable(FixedTableTag(2), "c", 1);
    hasher.AddTable(FixedTableTag(3), "cc", 2);
    hasher.AddTable(FixedTableTag(4), "p", 1);
    hasher.AddTable(FixedTableTag(5), "n", 1);
    hasher.AddTable(FixedTableTag(6), "", 0);
    hasher.AddTable(HandSetTableTag(13), "13", 2);
    hasher.AddTable(HandSetTableTag(19), "19", 2);
    const Fingerprint expected = hasher.Finish();
    EXPECT_EQ(FolderFingerprint(files), expected);

    // The information file and names the library does not load do not count.
    DataSetFiles more = files;
    more[DataSetInfoFileNameUtf8] = Bytes("date=2020-01-01\n");
    more["HandSetCode_5.dat"] = Bytes("x");
    EXPECT_EQ(FolderFingerprint(more), expected);
    // Any changed byte, a missing table or a table moved to another name does.
    for (const auto& change : std::vector<std::function<void(DataSetFiles&)>>{
             [](DataSetFiles& f) { f["HandSetCode_13.dat"][1] = '4'; },
             [](DataSetFiles& f) { f.erase("CompanyAndCard.dat"); },
             [](DataSetFiles& f) {
                 f["HandSetCode_14.dat"] = f["HandSetCode_13.dat"];
                 f.erase("HandSetCode_13.dat");
             }}) {
        DataSetFiles changed = files;
        change(changed);
        EXPECT_NE(FolderFingerprint(changed), expected);
    }
}

TEST(DataSetInfoFile, IsReadAsTheLibraryReadsIt) {
    const DataSetInfo info = ParseDataSetInfo(Bytes(
        "made-for-base=0123456789ABCDEF0123456789abcdef\r\n"
        "no equals sign\n"
        "colour=green\n"
        "source=first\n"
        "source=second\n"
        "from=a.dat (phone.dat version 2312)\n"
        "from=b.csv\n"
        "date=2020-01-02"));
    EXPECT_EQ(info.MadeForBase, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(info.Source, "first");
    EXPECT_EQ(info.From, (std::vector<std::string>{"a.dat (phone.dat version 2312)", "b.csv"}));
    EXPECT_EQ(info.Date, "2020-01-02");
    EXPECT_EQ(ParseDataSetInfo(FormatDataSetInfo(info)).From, info.From);
    EXPECT_TRUE(info.BindingProblem.empty());
    // Odd but readable: a byte order mark, blanks, a key in capitals.
    const DataSetInfo odd = ParseDataSetInfo(Bytes("\xEF\xBB\xBFMade-For-Base= 0123456789abcdef0123456789abcdef \n"
                                                   " Source =x\n"));
    EXPECT_EQ(odd.MadeForBase, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(odd.Source, "x");
    // A binding that cannot be read vouches for no base.
    const DataSetInfo xyz = ParseDataSetInfo(Bytes("made-for-base=xyz\n"));
    EXPECT_TRUE(xyz.MadeForBase.empty());
    EXPECT_EQ(xyz.BindingProblem, "its made-for-base is no fingerprint");
    // Of a file larger than the limit the first bytes count.
    std::string big = "source=big\n" + std::string(InfoFileMaxBytes, '#');
    EXPECT_EQ(ParseDataSetInfo(Bytes(big)).Source, "big");
    EXPECT_EQ(ParseDataSetInfo(Bytes(big)).BindingProblem,
              "16395 bytes, more than 16384, with no made-for-base line in the first 16384");
    EXPECT_EQ(ParseDataSetInfo(Bytes("made-for-base=0123456789abcdef0123456789abcdef\n" + big)).MadeForBase,
              "0123456789abcdef0123456789abcdef");
    // Written within what the library reads: the last sources and the count
    // of the others, values cut at a character's start.
    DataSetInfo many;
    many.MadeForBase = "0123456789abcdef0123456789abcdef";
    many.FromEarlier = 3;
    for (int i = 0; i < 25; ++i) many.From.push_back(std::to_string(i) + std::string(600, 'x'));
    many.Source = std::string(499, 'y') + "\xE4\xB8\xAD";  // a character across the cut
    const std::vector<std::uint8_t> written = FormatDataSetInfo(many);
    EXPECT_LE(written.size(), InfoFileMaxBytes);
    const DataSetInfo reread = ParseDataSetInfo(written);
    EXPECT_EQ(reread.MadeForBase, many.MadeForBase);
    EXPECT_EQ(reread.FromEarlier, 8u);
    ASSERT_EQ(reread.From.size(), 20u);
    EXPECT_EQ(reread.From.front(), "5" + std::string(499, 'x'));
    EXPECT_EQ(reread.Source, std::string(499, 'y'));
    // A value cannot start another key.
    DataSetInfo sneaky;
    sneaky.Source = "x\nmade-for-base=00000000000000000000000000000000";
    EXPECT_TRUE(ParseDataSetInfo(FormatDataSetInfo(sneaky)).MadeForBase.empty());
}

}  // namespace
}  // namespace whereabouts::datakit::testing
