// Bad source lines and the exact messages they give; limits of the data model.
#include <functional>

#include "datakit_fixture.h"

namespace whereabouts::datakit::testing {
namespace {

// A sound source: one comment line, then data from line 2 on.
const char BaseMobile[] =
    "# first\tlast\tprovince\tcity\tcarrier\tcard type\n"
    "1390000\t1390099\t广东省\t广州市\t中国联通\t\n"
    "1380000\t1380009\t北京市\t北京市\t中国移动\tGSM\n"
    "1381234\t\t广东省\t深圳市\t中国移动\n";
const char BaseAreas[] =
    "# area code\tprovince\tcity\n"
    "0755\t广东省\t深圳市\n"
    "010\t北京市\t北京市\n"
    "0757\t广东省\t佛山市\n";
const char BaseCalling[] =
    "# calling code\tcountry\n"
    "44\t英国\n"
    "1\t美国\n"
    "1\t加拿大\n";

// Counts from 1, not 0, so when the result is a whole file, i is also the line number that a
// message gives. Each line ends in a newline, the last one too.
std::string Lines(int count, const std::function<std::string(int)>& line) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += line(i) + "\n";
    return text;
}

// One row of the table. The added texts are joined to the base files first and Replace runs
// afterwards, so a row can replace one table and leave the others as they were.
struct SourceCase {
    const char* Name;
    // Text added to the end of a base file (the first new line is line 5) ...
    std::string AddMobile, AddAreas, AddCalling;
    // ... or a whole file in place of the base one.
    std::function<void(SourceSet&)> Replace;
    std::vector<std::string> Expected;  // empty: the source is accepted
};

TEST(SourceErrors, EachBadLineGivesItsMessageAndNothingElse) {
    const std::vector<SourceCase> cases = {
        // mobile.tsv
        {"too few fields", "1380000\t\t北京市\n", "", "", {}, {"mobile.tsv:5: expected 5 or 6 fields, found 3"}},
        {"non-digit in a block", "13a0000\t\t北京市\t北京市\t中国移动\n", "", "", {},
         {"mobile.tsv:5: first block \"13a0000\" holds a non-digit"}},
        {"short block", "138000\t\t北京市\t北京市\t中国移动\n", "", "", {},
         {"mobile.tsv:5: first block \"138000\" is not seven digits"}},
        {"prefix below 10", "0512345\t\t北京市\t北京市\t中国移动\n", "", "", {},
         {"mobile.tsv:5: prefix 05 of block 0512345 can never be answered: " + std::string(UnreachablePrefixReason)}},
        // Only a 1 followed by 1 to 9 makes a mobile number.
        {"prefixes the library never looks up", "1012345\t\t北京市\t北京市\t中国移动\n2012345\t2012346\t北京市\t北京市\t中国移动\n", "", "", {},
         {"mobile.tsv:5: prefix 10 of block 1012345 can never be answered: " + std::string(UnreachablePrefixReason),
          "mobile.tsv:6: prefix 20 of block 2012345 can never be answered: " + std::string(UnreachablePrefixReason)}},
        {"last before first", "1380009\t1380000\t北京市\t北京市\t中国移动\n", "", "", {},
         {"mobile.tsv:5: last block 1380000 is before first block 1380009"}},
        {"range across prefixes", "1380000\t1480000\t北京市\t北京市\t中国移动\n", "", "", {},
         {"mobile.tsv:5: last block 1480000 has another prefix than first block 1380000"}},
        {"province too long", "1500000\t\t黑龙江省黑龙江省黑\t哈尔滨市\t中国移动\n", "", "", {},
         {"mobile.tsv:5: province name \"黑龙江省黑龙江省黑\" is 9 UTF-16 units long, more than 8"}},
        {"card type too long", "1500000\t\t北京市\t北京市\t中国移动\tABCDEFGHIJKLM\n", "", "", {},
         {"mobile.tsv:5: card type name \"ABCDEFGHIJKLM\" is 13 UTF-16 units long, more than 12"}},
        {"names that fill their fields exactly",
         "1500000\t\t黑龙江省黑龙江省\t𠀀𠀀𠀀𠀀\t中国移动\tABCDEFGHIJKL\n", "", "", {}, {}},
        {"empty city", "1500000\t\t北京市\t\t中国移动\n", "", "", {}, {"mobile.tsv:5: empty city name"}},
        {"blank around a name", "1500000\t\t北京市 \t北京市\t中国移动\n", "", "", {},
         {"mobile.tsv:5: province name \"北京市 \" begins or ends with a blank"}},
        {"invalid UTF-8", "1500000\t\t\xE5\x8C\t北京市\t中国移动\n", "", "", {}, {"mobile.tsv:5: invalid UTF-8"}},
        {"block twice with other data", "1380005\t\t广东省\t深圳市\t中国移动\tGSM\n", "", "", {},
         {"mobile.tsv:5: block 1380005 given twice with different data (also at mobile.tsv:3)"}},
        {"block twice with the same data", "1380005\t\t北京市\t北京市\t中国移动\tGSM\n", "", "", {}, {}},
        {"every error of a line and of later lines",
         "13a0000\t1\t\t北京市\t中国移动\n1500000\t\t北京市\t北京市\t中国移动\tABCDEFGHIJKLM\n", "", "", {},
         {"mobile.tsv:5: first block \"13a0000\" holds a non-digit",
          "mobile.tsv:5: last block \"1\" is not seven digits", "mobile.tsv:5: empty province name",
          "mobile.tsv:6: card type name \"ABCDEFGHIJKLM\" is 13 UTF-16 units long, more than 12"}},
        // areacodes.tsv
        {"area code without trunk 0", "", "755\t广东省\t深圳市\n", "", {},
         {"areacodes.tsv:5: area code \"755\" does not begin with the trunk 0"}},
        {"non-digit in an area code", "", "07a5\t广东省\t深圳市\n", "", {},
         {"areacodes.tsv:5: area code \"07a5\" holds a non-digit"}},
        {"area code too long", "", "075512\t广东省\t深圳市\n", "", {},
         {"areacodes.tsv:5: area code \"075512\" has not 2 to 4 digits after the trunk 0"}},
        {"area code 00", "", "0010\t广东省\t深圳市\n", "", {},
         {"areacodes.tsv:5: area code \"0010\": the digits after the trunk 0 may not begin with 0"}},
        {"area code lines apart", "", "0755\t广东省\t东莞市\n", "", {},
         {"areacodes.tsv:5: lines of area code 0755 are not together (first at areacodes.tsv:2)"}},
        {"second province under one code", "", "0757\t湖南省\t长沙市\n", "", {},
         {"areacodes.tsv:5: area code 0757 names province \"湖南省\", but its first line names \"广东省\""}},
        {"city twice under one code", "", "0757\t广东省\t佛山市\n", "", {},
         {"areacodes.tsv:5: city \"佛山市\" listed twice for area code 0757"}},
        // callingcodes.tsv
        {"calling code of seven digits", "", "", "1234567\t某国\n", {},
         {"callingcodes.tsv:5: calling code \"1234567\" has more than six digits"}},
        {"non-digit in a calling code", "", "", "4a\t某国\n", {},
         {"callingcodes.tsv:5: calling code \"4a\" holds a non-digit"}},
        {"calling code with 0", "", "", "012\t某国\n", {}, {"callingcodes.tsv:5: calling code \"012\" begins with 0"}},
        {"calling code lines apart", "", "", "44\t根西岛\n", {},
         {"callingcodes.tsv:5: lines of calling code 44 are not together (first at callingcodes.tsv:2)"}},
        {"country too long", "", "", "999\t一二三四五六七八九十一二三四五六七\n", {},
         {"callingcodes.tsv:5: country name \"一二三四五六七八九十一二三四五六七\" is 17 UTF-16 units long, more "
          "than 16"}},
        // names.tsv
        {"city declared before any province", "", "", "", [](SourceSet& s) {
             // Source() is given only the three main tables, so this row sets both the flag and
             // the text of the fourth.
             s.HasNames = true;
             // Both lines are wrong in different ways, and both must be reported: reading goes on
             // after the first error.
             s.Names.Text = "city\t北京市\nplanet\t火星\n";
         },
         {"names.tsv:1: city before any province", "names.tsv:2: unknown kind \"planet\""}},
        // Limits of the data model.
        {"41 cities in a province", "", "", "", [](SourceSet& s) {
             s.Mobile.Text = Lines(41, [](int i) { return "15" + std::to_string(10000 + i) + "\t\t广东省\t城" + std::to_string(i) + "\t中国移动"; });
             // The base area codes name 深圳市 and 佛山市 in this same province. They would ask for
             // places in a list that is already full and so disturb the single expected error.
             s.AreaCodes.Text.clear();
         },
         {"mobile.tsv:41: province \"广东省\" has more than 40 cities: no room for \"城41\""}},
        {"121 card types for a carrier", "", "", "", [](SourceSet& s) {
             // Province, city and carrier stay the same and only the card type varies, so the card
             // type limit is the one reached: T120 fits and T121 does not. The base area codes may
             // stay, since they bring no card types.
             s.Mobile.Text = Lines(121, [](int i) { return "15" + std::to_string(10000 + i) + "\t\t广东省\t广州市\t中国移动\tT" + std::to_string(i); });
         },
         {"mobile.tsv:121: carrier \"中国移动\" has more than 120 card types: no room for \"T121\""}},
        {"257 provinces", "", "", "", [](SourceSet& s) {
             // Every line names a new province with a single city, which keeps the city limit out
             // of play. 省256 takes the last place and 省257 finds none.
             s.Mobile.Text = Lines(257, [](int i) { return "15" + std::to_string(10000 + i) + "\t\t省" + std::to_string(i) + "\t城\t中国移动"; });
             // 广东省 and 北京市 from the base area codes are not among the numbered provinces, so they
             // would be further names without room and would alter the message.
             s.AreaCodes.Text.clear();
         },
         {"mobile.tsv:257: more than 256 provinces: no room for \"省257\""}},
        {"257 carriers", "", "", "", [](SourceSet& s) {
             // These lines have five fields, without a card type, so the carrier is the only name
             // that grows in number.
             s.Mobile.Text = Lines(257, [](int i) { return "15" + std::to_string(10000 + i) + "\t\t广东省\t广州市\tK" + std::to_string(i); });
         },
         {"mobile.tsv:257: more than 256 carriers: no room for \"K257\""}},
        {"257 provinces: one error, not one per name that finds no room", "", "", "", [](SourceSet& s) {
             // 省257 is the first without room and is named in the message. 省258 to 省300 are 43
             // more, which are only counted.
             s.Mobile.Text = Lines(300, [](int i) { return "15" + std::to_string(10000 + i) + "\t\t省" + std::to_string(i) + "\t城\t中国移动"; });
             // One more new province, from another table, brings the count from 43 to the expected
             // 44. This shows that the count runs across files and not within one alone.
             s.AreaCodes.Text = "010\t北京市\t北京市\n";
         },
         {"mobile.tsv:257: more than 256 provinces: no room for \"省257\" (and 44 more names that find no room)"}},
        {"16384 area-code records", "", "", "", [](SourceSet& s) {
             // One line more than the limit, so the error must fall on the last line and not
             // earlier.
             s.AreaCodes.Text = Lines(16384, [](int i) {
                 return "0" + std::to_string(1000 + (i - 1) / 2) + "\t广东省\t" + (i % 2 ? "甲" : "乙");
             });
         },
         {"areacodes.tsv:16384: more than 16383 area-code records"}},
        {"8192 calling-code records", "", "", "", [](SourceSet& s) {
             // The codes run from 100001 to 108192. They have six digits, the most allowed, and do
             // not begin with 0, so the record count is the only limit they pass.
             s.CallingCodes.Text = Lines(8192, [](int i) { return std::to_string(100000 + i) + "\t某国"; });
         },
         {"callingcodes.tsv:8192: more than 8191 calling-code records"}},
        {"16383 area-code and 8191 calling-code records", "", "", "", [](SourceSet& s) {
             // Exactly the limit. The count is odd, so the last code, 09191, has one line instead
             // of two.
             s.AreaCodes.Text = Lines(16383, [](int i) {
                 return "0" + std::to_string(1000 + (i - 1) / 2) + "\t广东省\t" + (i % 2 ? "甲" : "乙");
             });
             // Both tables are full at once, the last code being 108191. The row expects no error,
             // which fixes the limits from below as the two rows before fix them from above.
             s.CallingCodes.Text = Lines(8191, [](int i) { return std::to_string(100000 + i) + "\t某国"; });
         },
         {}},
    };
    // The checks in the loop are EXPECT and not ASSERT, so one failing row does not hide the rows
    // after it.
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The added texts are std::string, which makes + join text here and not add pointers. An
        // empty one leaves its base file unchanged.
        SourceSet source = Source(BaseMobile + c.AddMobile, BaseAreas + c.AddAreas, BaseCalling + c.AddCalling);
        // Most rows give {} here, and calling an empty std::function throws, so it is tested
        // first.
        if (c.Replace) c.Replace(source);
        // Tables and diagnostics are made anew for each row; otherwise the errors of one row would
        // show up in the next.
        DataSetTables tables;
        Diagnostics diagnostics;
        bool ok = CompileSource(source, tables, diagnostics);
        EXPECT_EQ(diagnostics.Errors, c.Expected);
        // The return value must agree with the list: true exactly when no error is expected.
        EXPECT_EQ(ok, c.Expected.empty());
    }
}

// The two sources hold the same records in the same order and differ only in what surrounds them.
// The order has to match, because it decides how names are numbered and so changes the encoded
// bytes.
TEST(SourceErrors, CommentsBlankLinesCrAndByteOrderMarkAreNoData) {
    DataSetTables plain = Compile(Source(BaseMobile, BaseAreas, BaseCalling));
    // The mobile text starts with a byte order mark before an empty line, has an indented comment
    // ending in CR LF, and ends with a line of only a tab and a space. The area codes have no
    // header, CR LF line ends and no newline after the last record. A CR left on a line would
    // become part of the city name.
    DataSetTables decorated = Compile(Source(std::string("\xEF\xBB\xBF") + "\n  # note\r\n" + BaseMobile + "\t \n",
                                             "0755\t广东省\t深圳市\r\n010\t北京市\t北京市\r\n0757\t广东省\t佛山市",
                                             BaseCalling));
    // Comparing the encoded files covers everything that is written, the numbering of names
    // included.
    EXPECT_EQ(EncodeDataSet(plain), EncodeDataSet(decorated));
}

// Each table goes one past what an answer can name: 13 cities where 12 fit, and 14 countries where
// 13 fit. Unlike the record limits above, this leaves the compile successful and the error list
// out of it.
TEST(SourceErrors, RunsLongerThanAnAnswerAreWarnedAboutButBuilt) {
    // The tables replace the base ones whole and hold one code each, so each can give only one
    // warning.
    SourceSet source = Source(BaseMobile, Lines(13, [](int i) { return "0755\t广东省\t城" + std::to_string(i); }),
                              Lines(14, [](int i) { return "1\t国" + std::to_string(i); }));
    DataSetTables tables;
    Diagnostics diagnostics;
    EXPECT_TRUE(CompileSource(source, tables, diagnostics));
    EXPECT_EQ(diagnostics.Warnings,
              (std::vector<std::string>{"areacodes.tsv: warning: area code 0755 serves 13 cities; an answer names at most 12",
                                        "callingcodes.tsv: warning: calling code 1 has 14 countries; an answer names at most 13"}));
}

// A source can announce a warning in a comment line that repeats its text without the
// "areacodes.tsv: warning: " in front. The area codes announce theirs correctly, the calling codes
// wrongly.
TEST(SourceErrors, AnExpectedWarningIsNotReportedAndAStaleOneIs) {
    const std::string areas = Lines(13, [](int i) { return "0755\t广东省\t城" + std::to_string(i); });
    const std::string calling = Lines(14, [](int i) { return "1\t国" + std::to_string(i); });
    // The first announcement matches and silences its warning. The second names code 44 while the
    // data has the 14 countries under code 1, so it silences nothing: the real warning appears,
    // and the announcement itself is reported with its line number, 1.
    SourceSet source = Source(BaseMobile, "# expected warning: area code 0755 serves 13 cities; an answer names at most 12\n" + areas,
                              "# expected warning: calling code 44 has 14 countries; an answer names at most 13\n" + calling);
    DataSetTables tables;
    Diagnostics diagnostics;
    EXPECT_TRUE(CompileSource(source, tables, diagnostics));
    // Nothing about area codes may appear here. The real warning comes before the report of the
    // announcement that did not match.
    EXPECT_EQ(diagnostics.Warnings,
              (std::vector<std::string>{"callingcodes.tsv: warning: calling code 1 has 14 countries; an answer names at most 13",
                                        "callingcodes.tsv:1: warning: expected warning that does not occur: calling code 44 "
                                        "has 14 countries; an answer names at most 13"}));
}

}  // namespace
}  // namespace whereabouts::datakit::testing
