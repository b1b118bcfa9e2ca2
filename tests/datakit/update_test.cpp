// Update folders: the library's merge of base and update gives what a full
// build of base plus changes gives.
#include "datakit_fixture.h"
#include "datakit/datakit.h"

namespace whereabouts::datakit::testing {
namespace {

// Together these two ranges give the base two provinces and two carriers. An empty second column,
// as in the rows of Changes, makes a range of a single block.
const char BaseMobile[] =
    "1380000\t1380099\t北京市\t北京市\t中国移动\tGSM\n"
    "1390000\t1390009\t广东省\t广州市\t中国联通\tWCDMA\n";
// The 0755 row puts 深圳市 among the base's cities although no mobile row of the base uses it, so
// moving block 1380050 there adds no name. The same area rows go into the base and the full build.
const char Areas[] = "0755\t广东省\t深圳市\n010\t北京市\t北京市\n";
const char Calling[] = "1\t美国\n";

// Six rows give six records to write: 1380050, 1380100, 1380101, 1390005, 1390006 and 1500000. Row
// 1380010 repeats the base and adds none.
const char Changes[] =
    "# changed, unchanged and new blocks\n"
    "1380050\t\t广东省\t深圳市\t中国移动\tGSM\n"    // changed, splits a base range
    "1380010\t\t北京市\t北京市\t中国移动\tGSM\n"    // as in the base: not written
    "1380100\t1380101\t北京市\t北京市\t中国移动\tGSM\n"  // new keys of a base prefix
    "1390005\t\t广东省\t东莞市\t中国联通\t\n"       // new city; a carrier's first block without card type
    "1390006\t\t广东省\t广州市\t中国联通\t5G\n"     // new card type
    "1500000\t\t上海市\t上海市\t中国电信\tCDMA\n";  // new prefix, province and carrier

// The base with the changes applied, written out by hand.
const char MergedMobile[] =
    "1380000\t1380049\t北京市\t北京市\t中国移动\tGSM\n"
    "1380050\t\t广东省\t深圳市\t中国移动\tGSM\n"
    "1380051\t1380101\t北京市\t北京市\t中国移动\tGSM\n"
    "1390000\t1390004\t广东省\t广州市\t中国联通\tWCDMA\n"
    "1390005\t\t广东省\t东莞市\t中国联通\t\n"
    "1390006\t\t广东省\t广州市\t中国联通\t5G\n"
    "1390007\t1390009\t广东省\t广州市\t中国联通\tWCDMA\n"
    "1500000\t\t上海市\t上海市\t中国电信\tCDMA\n";

// Resolves each area code's province and city indexes to names, so sets that number their names
// differently can still be compared. An index outside the tables throws from at() and fails the
// test. Answers keep the order of the city code table, so a comparison is sensitive to order too.
std::vector<std::string> AreaAnswers(const DataSetFiles& files) {
    DataSetTables tables = DecodeDataSet(files);
    std::vector<std::string> answers;
    for (const auto& r : tables.CityCodes) {
        const auto& province = tables.Names.Provinces.at(r.ProvinceIndex);
        answers.push_back(std::to_string(r.AreaCode) + "|" + ToUtf8(province.Name) + "|" +
                          ToUtf8(province.Cities.at(r.CityIndex)));
    }
    return answers;
}

// A missing file counts as zero records, the same as an empty one.
std::size_t RecordCount(const DataSetFiles& files, const std::string& name) {
    return files.count(name) ? files.at(name).size() / sizeof(HandSetCodeRecord) : 0;
}

TEST(Update, MergedWithTheBaseItAnswersAsAFullBuildOfBasePlusChanges) {
    DataSetFiles base = EncodeDataSet(Compile(Source(BaseMobile, Areas, Calling)));
    DataSetFiles update;
    Diagnostics diagnostics;
    ASSERT_TRUE(BuildUpdate(base, {"changes.tsv", Changes}, update, diagnostics));
    EXPECT_EQ(diagnostics.Errors, std::vector<std::string>{});

    // Only changed and new records, and the name tables that gained names.
    EXPECT_EQ(update.size(), 4u);
    // Each block takes its own record: 1380100 to 1380101 is one row but two records, which with
    // 1380050, 1390005 and 1390006 makes five.
    EXPECT_EQ(RecordCount(update, "HandSetCode_13.dat"), 5u);
    EXPECT_EQ(RecordCount(update, "HandSetCode_15.dat"), 1u);
    ASSERT_TRUE(update.count("ProvinceAndCity.dat"));
    ASSERT_TRUE(update.count("CompanyAndCard.dat"));
    // Appended, never renumbered: every base name keeps its index.
    NameTables before = DecodeDataSet(base).Names, after = DecodeDataSet(MergeUpdate(base, update)).Names;
    // 上海市 is the one new province. The sizes are asserted before the loops because these index the
    // merged tables by base positions.
    ASSERT_EQ(after.Provinces.size(), before.Provinces.size() + 1);
    for (std::size_t p = 0; p < before.Provinces.size(); ++p) {
        EXPECT_EQ(after.Provinces[p].Name, before.Provinces[p].Name);
        // Runs over the base's cities only, so 东莞市 may follow them in 广东省 without failing the
        // comparison.
        for (std::size_t c = 0; c < before.Provinces[p].Cities.size(); ++c)
            EXPECT_EQ(after.Provinces[p].Cities[c], before.Provinces[p].Cities[c]);
    }
    // 中国电信 is the new carrier; 5G and the empty card type join 中国联通 behind its existing WCDMA.
    ASSERT_EQ(after.Carriers.size(), before.Carriers.size() + 1);
    for (std::size_t k = 0; k < before.Carriers.size(); ++k)
        for (std::size_t t = 0; t < before.Carriers[k].CardTypes.size(); ++t)
            EXPECT_EQ(after.Carriers[k].CardTypes[t], before.Carriers[k].CardTypes[t]);

    DataSetFiles merged = MergeUpdate(base, update);
    DataSetFiles full = EncodeDataSet(Compile(Source(MergedMobile, Areas, Calling)));
    // Compared as answers, not as bytes, since the two builds need not number their names alike.
    EXPECT_EQ(BlockAnswers(merged), BlockAnswers(full));
    EXPECT_EQ(AreaAnswers(merged), AreaAnswers(full));
    Diagnostics report;
    EXPECT_TRUE(CheckDataSet(merged, report)) << report.Errors.front();
}

TEST(Update, WritesNoNameTableWithoutNewNamesAndNothingForUnchangedBlocks) {
    DataSetFiles base = EncodeDataSet(Compile(Source(BaseMobile, Areas, Calling)));
    struct Case {
        const char* Changes;
        std::vector<std::string> Files;
    } cases[] = {
        {"1380010\t1380020\t北京市\t北京市\t中国移动\tGSM\n", {}},
        {"1390001\t\t北京市\t北京市\t中国移动\tGSM\n", {"HandSetCode_13.dat"}},
    };
    // The first case repeats eleven base blocks and yields no file at all. The second gives
    // 1390001 another city, carrier and card type, but all are names the base already has, so only
    // the handset table appears.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Changes);
        DataSetFiles update;
        Diagnostics diagnostics;
        ASSERT_TRUE(BuildUpdate(base, {"changes.tsv", c.Changes}, update, diagnostics));
        std::vector<std::string> names;
        for (const auto& [name, bytes] : update) names.push_back(name);
        EXPECT_EQ(names, c.Files);
    }
}

TEST(Update, LimitsCountTheBaseAndNothingIsProduced) {
    // 40 cities of one province: the base is full.
    std::string mobile;
    // Prefixes cycle through 11 to 19 and the last two digits are i, so the keys are distinct and
    // seven digits long: i = 0 gives 1100000, i = 10 gives 1200010, i = 39 gives 1400039.
    for (int i = 0; i < 40; ++i)
        mobile += std::to_string(11 + i % 9) + "000" + (i < 10 ? "0" : "") + std::to_string(i) + "\t\t广东省\t城" +
                  std::to_string(i) + "\t中国移动\n";
    DataSetFiles base = EncodeDataSet(Compile(Source(mobile, "", "")));
    DataSetFiles update;
    Diagnostics diagnostics;
    // Each row breaks one rule: 城40 would be the 41st city, prefix 30 is unreachable, and the last
    // carrier is empty. The later rows use cities the base has, so they do not hit the city limit.
    EXPECT_FALSE(BuildUpdate(base,
                             {"changes.tsv",
                              "1100005\t\t广东省\t城40\t中国移动\n"
                              "3000000\t\t广东省\t城0\t中国移动\n"
                              "1100006\t\t广东省\t城1\t\n"},
                             update, diagnostics));
    // One run reports every bad row, in line order, instead of stopping at the first.
    EXPECT_EQ(diagnostics.Errors,
              (std::vector<std::string>{"changes.tsv:1: province \"广东省\" has more than 40 cities: no room for \"城40\"",
                                        "changes.tsv:2: prefix 30 of block 3000000 can never be answered: " +
                                            std::string(UnreachablePrefixReason),
                                        "changes.tsv:3: empty carrier name"}));
    EXPECT_TRUE(update.empty());
}

}  // namespace
}  // namespace whereabouts::datakit::testing
