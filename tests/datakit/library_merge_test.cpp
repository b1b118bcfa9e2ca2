// A base data set with an update folder, loaded and queried by the library,
// answers every number as a full build of base plus changes does.
#include <cstring>

#include "datakit/datakit.h"
#include "dataset/data_files.h"
#include "dataset/load_table_region.h"
#include "dataset/plan_data_set.h"
#include "datakit_fixture.h"
#include "query/query_object.h"
#include "query/resolve_number.h"
#include "support/reset_query_object.h"

namespace whereabouts::datakit::testing {
namespace {

// Compares answers, not bytes: data sets are compiled in memory, written to temporary folders and
// loaded by the library twice, once as base plus update and once as a single finished set with an
// empty update folder. Answers carries out one such load and gives one string per number, so the
// two loads can be compared as lists. The folder names and the query object are globals shared by
// all loads, so each load clears the query object first and last. Within a load the folders are
// set first, then the plan is made, the region sized from it and filled, and only then are numbers
// resolved.
void SetFolder(char16_t* folder, const fs::path& path) {
    std::u16string text;
    ASSERT_TRUE(DecodeUtf8(path.string() + "/", text));
    // Strictly less, because the terminating zero written below takes one more unit: a text of
    // MaxPathUnits - 1 units puts it at index MaxPathUnits - 1.
    ASSERT_LT(text.size(), static_cast<std::size_t>(platform::MaxPathUnits));
    std::copy(text.begin(), text.end(), folder);
    folder[text.size()] = 0;
}

void WriteFolder(const fs::path& folder, const DataSetFiles& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) WriteText(folder / name, std::string(bytes.begin(), bytes.end()));
}

// The region of an earlier load is a local vector in Answers, which frees its own memory, so the
// query object only has to drop what it holds.
void ClearQueryObject() { whereabouts::testing::ResetQueryObject(whereabouts::testing::HeldRegion::Forget); }

// The answer of each number, with the base and update folders loaded by the
// library into a region of this test's own.
std::vector<std::string> Answers(const fs::path& base, const fs::path& update, const std::vector<std::string>& numbers) {
    ClearQueryObject();
    SetFolder(BaseDataDir, base);
    SetFolder(UpdateDataDir, update);
    std::vector<std::string> answers;
    // Planning reads the folders set above and has to come before TableRegionBytes is asked for
    // the size.
    EXPECT_NE(PlanDataSet(), 0u);
    // Rounded up to whole 64-bit words, which also aligns the start to 8 bytes: 17 bytes would
    // give (17 + 7) / 8 = 3 words, or 24 bytes.
    std::vector<std::uint64_t> region((TableRegionBytes() + 7) / 8, 0);
    QueryWhereabouts.ViewBase = region.data();
    QueryWhereabouts.ViewSize = region.size() * 8;
    EXPECT_EQ(LoadTableRegion(), 1);
    for (const std::string& number : numbers) {
        std::u16string text;
        DecodeUtf8(number, text);
        AnswerSlots slots{};
        Resolution r = ResolveNumber(QueryWhereabouts, text.c_str(), &slots);
        std::string answer = number + ":";
        // A number without an answer leaves just "number:", so both loads must also agree on what
        // they do not know. The bar after each slot keeps an empty slot visible.
        for (int i = 0; r.Answered && i < r.SlotCount; ++i) answer += ToUtf8(slots.Slots[i]) + "|";
        answers.push_back(answer);
    }
    // ViewBase still points into region, which is freed on return; without this the global would
    // keep a dangling pointer.
    ClearQueryObject();
    return answers;
}

TEST(LibraryMerge, BasePlusUpdateAnswersAsTheFullBuild) {
    const char areas[] = "0755\t广东省\t深圳市\n010\t北京市\t北京市\n";
    // Two runs that the update will cut and extend: 1380000 to 1380099 and 1390000 to 1390009.
    DataSetFiles base = EncodeDataSet(Compile(Source("1380000\t1380099\t北京市\t北京市\t中国移动\tGSM\n"
                                                     "1390000\t1390009\t广东省\t广州市\t中国联通\tWCDMA\n",
                                                     areas, "1\t美国\n")));
    DataSetFiles update;
    Diagnostics diagnostics;
    // Each line changes the base in its own way: 1380050 is replaced inside a run, 1380100 and
    // 1380101 are added behind its end, 1390005 gets a new city and loses its card type, and
    // 1500000 brings a prefix, a province and a carrier that the base lacks.
    ASSERT_TRUE(BuildUpdate(base,
                            {"changes.tsv",
                             "1380050\t\t广东省\t深圳市\t中国移动\tGSM\n"
                             "1380100\t1380101\t北京市\t北京市\t中国移动\tGSM\n"
                             "1390005\t\t广东省\t东莞市\t中国联通\t\n"
                             "1500000\t\t上海市\t上海市\t中国电信\tCDMA\n"},
                            update, diagnostics));
    // The same result written as one source. The run of 1380000 is cut around 1380050, and its
    // rest joins the added blocks as 1380051 to 1380101, since their answers are equal.
    DataSetFiles full = EncodeDataSet(Compile(Source("1380000\t1380049\t北京市\t北京市\t中国移动\tGSM\n"
                                                     "1380050\t\t广东省\t深圳市\t中国移动\tGSM\n"
                                                     "1380051\t1380101\t北京市\t北京市\t中国移动\tGSM\n"
                                                     "1390000\t1390004\t广东省\t广州市\t中国联通\tWCDMA\n"
                                                     "1390005\t\t广东省\t东莞市\t中国联通\t\n"
                                                     "1390006\t1390009\t广东省\t广州市\t中国联通\tWCDMA\n"
                                                     "1500000\t\t上海市\t上海市\t中国电信\tCDMA\n",
                                                     areas, "1\t美国\n")));
    TempFolder temp;
    WriteFolder(temp.Path / "base", base);
    WriteFolder(temp.Path / "update", update);
    WriteFolder(temp.Path / "full", full);
    fs::create_directories(temp.Path / "none");

    // Every block of either set, the blocks around them, and the area codes.
    std::vector<std::string> numbers = {"075512345678", "01012345678", "+12025550123"};
    for (const auto& [block, answer] : BlockAnswers(full)) {
        // Seven digits of block and four more make a whole mobile number of 11 digits.
        numbers.push_back(block + "1234");
        // The block after each one shows that a run ends where it should: 1380101 gives 1380102,
        // which neither set holds. Inside a run this only asks a number twice.
        numbers.push_back(std::to_string(std::stol(block) + 1) + "1234");
    }
    std::vector<std::string> merged = Answers(temp.Path / "base", temp.Path / "update", numbers);
    std::vector<std::string> built = Answers(temp.Path / "full", temp.Path / "none", numbers);
    EXPECT_EQ(merged, built);
    // Fixed answers guard against two loads that agree because both answer nothing. Index 3 is the
    // first block, behind the three numbers the list starts with.
    EXPECT_EQ(merged[3], "13800001234:北京市|北京市|");
    EXPECT_EQ(merged[0], "075512345678:广东省|深圳市|");
}

// What check --update takes for base with update is what the library loads,
// also for update files that no build writes.
TEST(LibraryMerge, TheCheckCombinesAsTheLibraryLoads) {
    // These blocks have the keys 80000 to 80009 and 90000 in table 13, so the update records below
    // meet none of them.
    DataSetFiles base = EncodeDataSet(Compile(Source("1380000\t1380009\t北京市\t北京市\t中国移动\n"
                                                     "1390000\t\t广东省\t深圳市\t中国联通\n",
                                                     "010\t北京市\t北京市\n", "1\t美国\n")));
    auto records = [](std::initializer_list<HandSetCodeRecord> list) {
        return EncodeHandSetTable(std::vector<HandSetCodeRecord>(list));
    };
    // Both uses come to a million records: 500000 times two, and 1000000 times one.
    auto repeated = [](std::vector<std::uint8_t> bytes, std::size_t times) {
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    struct Case {
        const char* Name;
        DataSetFiles Update;
    } cases[] = {
        {"records out of order, a key twice (the later wins)",
         {{"HandSetCode_13.dat", records({{7, 1, 0, 0, 0}, {3, 1, 0, 0, 0}, {7, 0, 0, 0, 0}})}}},
        {"an update-only table out of order with odd bytes",
         [&] {
             // Key 50 stands before key 20, and the five bytes of 0xFF at the end do not make up a
             // whole record.
             auto bytes = records({{50, 1, 0, 0, 0}, {20, 0, 0, 0, 0}});
             bytes.resize(bytes.size() + 5, 0xFF);
             return DataSetFiles{{"HandSetCode_16.dat", bytes}};
         }()},
        {"keys outside the table", {{"HandSetCode_13.dat", records({{-5, 1, 0, 0, 0}, {100000, 1, 0, 0, 0}, {9, 1, 0, 0, 0}})}}},
        {"8 MB of repeated records, with the base and alone",
         {{"HandSetCode_13.dat", repeated(records({{1, 1, 0, 0, 0}, {1, 0, 0, 0, 0}}), 500000)},
          {"HandSetCode_17.dat", repeated(records({{4, 1, 0, 0, 0}}), 1000000)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Diagnostics report;
        // "B" and "U" only label the two sets in messages. The report is not looked at here; what
        // counts is the combined files.
        const DataSetFiles combined = CombineWithUpdate(base, c.Update, "B", "U", report).Files;
        TempFolder temp;
        WriteFolder(temp.Path / "base", base);
        WriteFolder(temp.Path / "update", c.Update);
        WriteFolder(temp.Path / "combined", combined);
        fs::create_directories(temp.Path / "none");
        std::vector<std::string> numbers;
        // The keys named by the cases, some neighbours that no case names, and 99999, the last key
        // of a table, next to the 100000 that lies outside. Prefix 13 with key 3 asks for
        // 13000031234.
        for (int prefix : {13, 16, 17})
            for (int key : {0, 1, 3, 4, 5, 7, 9, 20, 50, 99999}) numbers.push_back(BlockDigits(prefix, key) + "1234");
        EXPECT_EQ(Answers(temp.Path / "base", temp.Path / "update", numbers),
                  Answers(temp.Path / "combined", temp.Path / "none", numbers));
    }
}

}  // namespace
}  // namespace whereabouts::datakit::testing
