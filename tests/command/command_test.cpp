// The whereabouts command, run as a process from a folder that holds a copy
// of it and a small data set beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture_data_set.h"
#include "run_command.h"

namespace whereabouts::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The separator of answer parts, U+FF0C, in UTF-8.
const std::string Sep = "\xEF\xBC\x8C";
const std::string Replacement = "\xEF\xBF\xBD";

class CommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetUpWith(SampleDataSet()); }

    // A copy of the command in a folder of its own with data beside it.
    static void SetUpWith(const FixtureDataSet& data) {
        char name[] = "/tmp/whereabouts-command-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder = name;
        Program = Folder + "/whereabouts";
        fs::copy_file(WHEREABOUTS_COMMAND, Program);
        fs::create_directory(Folder + "/TelCodeData");
        ASSERT_TRUE(data.WriteTo(Folder + "/TelCodeData"));
    }

    static void TearDownTestSuite() { fs::remove_all(Folder); }

    static CommandRun Run(const std::vector<std::string>& args, const std::string& input = "") {
        return RunCommand(Program, args, input);
    }

    static inline std::string Folder;
    static inline std::string Program;
};

struct Lookup {
    std::string Number;
    std::string Answer;
};

const std::vector<Lookup> Lookups = {
    {"13812345678", "广东省" + Sep + "深圳市"},
    {"13800001111", "北京市"},  // province and city the same: shown once
    {"15000001234", "广东省" + Sep + "\U0002000B城"},
    {"13000001234", ""},  // the key of the 15 block, under another prefix
    {"138000", ""},       // too short for a block's key
    {"008613812345678", "广东省" + Sep + "深圳市"},
    {"075512345678", "广东省" + Sep + "深圳市"},
    {"02012345678", "广东省" + Sep + "广州市"},
    {"01012345678", "北京市"},
    {"075712345678", "广东省" + Sep + "佛山市" + Sep + "\U0002000B城"},
    {"+12125551234", "美国" + Sep + "加拿大"},
    {"+1", "美国" + Sep + "加拿大"},
    {"+4420", "英国"},
    {"+44", "英国"},
    {"+85221234567", "中国香港"},
    {"12345", ""},
    {"+0", ""},
    {"", ""},
};

TEST_F(CommandTest, ArgumentsAndStandardInputGiveTheSameLines) {
    std::vector<std::string> args;
    std::string input, expected;
    // Twice: the second time the command has each answer kept already.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Lookup& l : Lookups) {
            args.push_back(l.Number);
            input += l.Number + "\n";
            expected += l.Number + "\t" + l.Answer + "\n";
        }
    }
    CommandRun fromArgs = Run(args);
    CommandRun fromInput = Run({}, input);
    // The same lines arriving a few bytes at a time, split anywhere.
    CommandRun trickled = RunCommand(Program, {}, "", [&input](int fd) {
        for (std::size_t at = 0; at < input.size(); at += 3) {
            if (write(fd, input.data() + at, std::min<std::size_t>(3, input.size() - at)) < 0) return;
            usleep(200);
        }
    });
    EXPECT_EQ(fromArgs.Out, expected);
    EXPECT_EQ(fromInput.Out, expected);
    EXPECT_EQ(trickled.Out, expected);
    EXPECT_EQ(fromArgs.Status, 1) << fromArgs.Err;
    EXPECT_EQ(fromInput.Status, 1) << fromInput.Err;
}

TEST_F(CommandTest, ExitStatus) {
    struct Case {
        std::vector<std::string> Args;
        std::string Input;
        int Status;
        bool Output;  // whether anything goes to standard output
    } cases[] = {
        {{"13812345678", "+85221234567"}, "", 0, true},
        {{"13812345678", "12345"}, "", 1, true},
        {{}, "13812345678\n075512345678\n", 0, true},
        {{}, "13812345678\n\n", 1, true},  // the empty line has no answer
        {{}, "", 0, false},
        {{"-x", "13812345678"}, "", 2, false},
        {{"13812345678", "--jsn"}, "", 2, false},
        {{"-"}, "", 2, false},
    };
    for (const Case& c : cases) {
        std::string what = c.Args.empty() ? "stdin " + c.Input : c.Args[0] + " " + c.Args.back();
        CommandRun run = Run(c.Args, c.Input);
        EXPECT_EQ(run.Status, c.Status) << what << run.Err;
        EXPECT_EQ(!run.Out.empty(), c.Output) << what;
        if (c.Status == 2) {
            EXPECT_NE(run.Err.find("unknown option"), std::string::npos) << what;
        }
    }
}

TEST_F(CommandTest, AWriteErrorIsNotSuccess) {
    CommandRun run = RunCommand(Program, {"13812345678"}, "", nullptr, "/dev/full");
    EXPECT_EQ(run.Status, 3) << run.Err;
    EXPECT_NE(run.Err.find("cannot write"), std::string::npos);
}

TEST_F(CommandTest, HelpAndVersion) {
    CommandRun help = Run({"13812345678", "--help"});
    EXPECT_EQ(help.Status, 0) << help.Err;
    EXPECT_NE(help.Out.find("Usage: whereabouts"), std::string::npos);
    EXPECT_NE(help.Out.find("Exit status"), std::string::npos);
    // The help names every option the command takes.
    for (const char* option : {"--raw", "--details", "--json", "--field", "--delimiter", "--header",
                               "--data-status", "--help", "-h", "--version"})
        EXPECT_NE(help.Out.find(std::string(" ") + option), std::string::npos) << option;
    CommandRun version = Run({"--version"});
    EXPECT_EQ(version.Status, 0) << version.Err;
    const std::string summary = "whereabouts " WHEREABOUTS_VERSION "\n"
                                "data set: handset tables 13 15, 4 mobile blocks, "
                                "5 area-code records, 4 calling-code records, checksum ";
    EXPECT_EQ(version.Out.substr(0, summary.size()), summary);
    EXPECT_EQ(version.Out.size(), summary.size() + 9) << version.Out;
    // Without a data set the command says so.
    const std::string empty = Folder + "/empty";
    fs::create_directories(empty + "/TelCodeData");
    fs::copy_file(Program, empty + "/whereabouts");
    EXPECT_EQ(RunCommand(empty + "/whereabouts", {"--version"}, "").Out,
              "whereabouts " WHEREABOUTS_VERSION "\ndata set: none found (every number gets no answer)\n");
}

TEST_F(CommandTest, VersionSaysWhereTheDataCameFrom) {
    {
        std::ofstream info(Folder + "/TelCodeData/DataSetInfo.txt", std::ios::binary);
        info << "date=2020-01-02\nsource=libphonenumber 8.12.57\nunknown=x\nfrom=phone.dat (phone.dat version 2312)\n"
                "source=ignored, not the first\n";
    }
    CommandRun version = Run({"--version"});
    fs::remove(Folder + "/TelCodeData/DataSetInfo.txt");
    EXPECT_EQ(version.Status, 0) << version.Err;
    EXPECT_NE(version.Out.find("\ndata from: libphonenumber 8.12.57 and phone.dat (phone.dat version 2312), made "
                               "2020-01-02\n"),
              std::string::npos)
        << version.Out;
}

TEST_F(CommandTest, OptionsStandAnywhereBeforeDoubleDash) {
    EXPECT_EQ(Run({"13912345678", "--json"}).Out,
              "{\"number\":\"13912345678\",\"result\":0,\"answer\":\"A\\\"B\\\\C\\u0001" + Sep +
                  "D\\tE\",\"kind\":\"mobile\",\"province\":\"A\\\"B\\\\C\\u0001\",\"cities\":[\"D\\tE\"],"
                  "\"carrier\":\"Carrier\",\"complete\":true}\n");
    CommandRun run = Run({"--raw", "--", "-13812345678", "--json"});
    EXPECT_EQ(run.Out, "-13812345678\t\n--json\t\n");
    EXPECT_EQ(run.Status, 1) << run.Err;
}

TEST_F(CommandTest, JsonEscapesNumberAndAnswer) {
    CommandRun run = Run({"--json", "q\"b\\s\x01\x1f\t\r\n\x7f", "12345"});
    EXPECT_EQ(run.Out,
              "{\"number\":\"q\\\"b\\\\s\\u0001\\u001f\\t\\r\\n\x7f\",\"result\":2,\"answer\":\"\",\"kind\":\"none\","
              "\"complete\":null}\n"
              "{\"number\":\"12345\",\"result\":2,\"answer\":\"\",\"kind\":\"none\",\"complete\":null}\n");
}

TEST_F(CommandTest, LineEndsAndEmptyLines) {
    struct Case {
        std::string Input;
        std::string Out;
    } cases[] = {
        {"13812345678\r\n01012345678\r\n", "13812345678\t广东省" + Sep + "深圳市\n01012345678\t北京市\n"},
        {"1\n13812345678", "1\t\n13812345678\t广东省" + Sep + "深圳市\n"},  // no final LF
        {"13812345678\r", "13812345678\t广东省" + Sep + "深圳市\n"},  // CR at the very end
        {"\n\r\n13812345678\n\n", "\t\n\t\n13812345678\t广东省" + Sep + "深圳市\n\t\n"},
        {"138\r12345678\n", "138\r12345678\t\n"},  // a CR inside a line stays
    };
    for (const Case& c : cases) EXPECT_EQ(Run({}, c.Input).Out, c.Out) << c.Input;
}

TEST_F(CommandTest, InvalidUtf8IsShownWithReplacementsAndNotLookedUp) {
    struct Case {
        std::string Line;
        std::string Shown;
    } cases[] = {
        {"138\xff" "12345678", "138" + Replacement + "12345678"},
        // The library would answer this number; its stray byte keeps it from it.
        {"13812345678\xff", "13812345678" + Replacement},
        {"\xe4\xb8", Replacement},                        // cut short at the end
        {"\xe4\xb8" "1", Replacement + "1"},              // cut short before a digit
        {"\xc0\xaf", Replacement + Replacement},          // overlong form
        {"\xed\xa0\x80", Replacement + Replacement + Replacement},  // encoded surrogate
        {"\xf4\x90\x80\x80", Replacement + Replacement + Replacement + Replacement},
        {std::string("138\0" "12345678", 12), "138" + Replacement + "12345678"},
        {"\xf0\x9f\x98\x80\xff", "\xf0\x9f\x98\x80" + Replacement},  // astral kept
    };
    std::string input, expected;
    for (const Case& c : cases) {
        input += c.Line + "\n";
        expected += "{\"number\":\"" + c.Shown + "\",\"result\":2,\"answer\":\"\",\"kind\":\"none\",\"complete\":null}\n";
    }
    CommandRun run = Run({"--json"}, input);
    EXPECT_EQ(run.Out, expected);
    EXPECT_EQ(run.Status, 1) << run.Err;
}

TEST_F(CommandTest, LongLinesAreCutAndNotLookedUp) {
    const std::string answered = "广东省" + Sep + "深圳市";
    const std::string fits = "13812345678" + std::string(1024 - 11, '0');  // 1024 bytes
    const std::string tooLong = fits + "0";
    const std::string cutInCharacter = std::string(1023, '1') + "中中";
    const std::string megabyte(1 << 20, '1');
    struct Case {
        std::string Line;
        std::string Out;
    } cases[] = {
        {fits, fits + "\t" + answered + "\n"},
        {fits + "\r", fits + "\t" + answered + "\n"},
        {tooLong, fits + "...\t\n"},
        {cutInCharacter, std::string(1023, '1') + "...\t\n"},
        {megabyte, std::string(1024, '1') + "...\t\n"},
        {"13812345678", "13812345678\t" + answered + "\n"},
    };
    std::string input, expected;
    for (const Case& c : cases) {
        input += c.Line + "\n";
        expected += c.Out;
    }
    EXPECT_EQ(Run({}, input).Out, expected);
    // An argument is held to the same limit (one argument may not reach 1 MB).
    EXPECT_EQ(Run({fits, tooLong, megabyte.substr(0, 100000)}).Out,
              cases[0].Out + cases[2].Out + cases[4].Out);
}

TEST_F(CommandTest, AHugeLineTakesNoMoreMemoryThanAShortOne) {
    auto feed = [](std::size_t bytes) {
        return [bytes](int fd) {
            std::string chunk(1 << 20, '7');
            for (std::size_t sent = 0; sent < bytes; sent += chunk.size())
                if (write(fd, chunk.data(), chunk.size()) < 0) return;
            (void)!write(fd, "\n13812345678\n", 13);
        };
    };
    CommandRun small = RunCommand(Program, {}, "", feed(1 << 20));
    CommandRun huge = RunCommand(Program, {}, "", feed(std::size_t{512} << 20));
    EXPECT_EQ(huge.Out, std::string(1024, '7') + "...\t\n13812345678\t广东省" + Sep + "深圳市\n");
    // 512 MiB went through; the peak grew by far less than that.
    EXPECT_LT(huge.MaxResidentKiB, small.MaxResidentKiB + 16 * 1024);
}

// The clean-up itself is the details library's (tests/details); here: the
// command applies it, --raw does not, and the number is shown as given.
TEST_F(CommandTest, WrittenFormsAreCleanedUpAndRawTakesThemAsGiven) {
    const std::string shenzhen = "广东省" + Sep + "深圳市";
    struct Case {
        std::string Written;
        std::string Shown;
        std::string Answer;     // cleaned up (the default)
        std::string RawAnswer;  // --raw: the library on the text as given
    } cases[] = {
        {"0755-12345678", "0755-12345678", shenzhen, ""},
        {"tel:+86-755-1234-5678", "tel:+86-755-1234-5678", shenzhen, ""},
        {"＋８６１３８１２３４５６７８", "＋８６１３８１２３４５６７８", shenzhen, ""},
        {"13812345678转8001", "13812345678转8001", shenzhen, shenzhen},
        // A TAB of the number is shown as a space: the columns stay.
        {"  13812345678\t", "  13812345678 ", shenzhen, ""},
        {"138\t1234\t5678", "138 1234 5678", shenzhen, ""},
        {"x123", "x123", "", ""},
    };
    std::vector<std::string> args;
    std::string expected, expectedRaw;
    for (const Case& c : cases) {
        args.push_back(c.Written);
        expected += c.Shown + "\t" + c.Answer + "\n";
        expectedRaw += c.Shown + "\t" + c.RawAnswer + "\n";
    }
    std::vector<std::string> rawArgs = args;
    rawArgs.insert(rawArgs.begin(), "--raw");
    EXPECT_EQ(Run(args).Out, expected);
    EXPECT_EQ(Run(rawArgs).Out, expectedRaw);
    // With --details the TAB stays out of the columns too.
    EXPECT_EQ(Run({"--details", "138\t1234\t5678"}).Out,
              "138 1234 5678\t" + shenzhen + "\tmobile\t广东省\t深圳市\t\t中国移动\t全球通\ttrue\n");
}

TEST_F(CommandTest, DetailsSplitTheAnswerAsTheDataSetHoldsIt) {
    // number, answer, kind, province, cities, countries, carrier, card
    // type, complete
    const std::vector<std::string> numbers = {"138 1234 5678", "15000001234", "13800001111", "01012345678",
                                              "075712345678", "+12125551234", "12345", "1380000111",
                                              "0757123456789"};
    std::vector<std::string> args = {"--details"};
    // Twice: the second time the command has each line's text kept already.
    for (int pass = 0; pass < 2; ++pass) args.insert(args.end(), numbers.begin(), numbers.end());
    const std::string expected =
              "138 1234 5678\t广东省" + Sep + "深圳市\tmobile\t广东省\t深圳市\t\t中国移动\t全球通\ttrue\n"
              "15000001234\t广东省" + Sep + "\U0002000B城\tmobile\t广东省\t\U0002000B城\t\t中国移动\t\ttrue\n"
              // Province and city the same: the answer names it once, the
              // columns keep both.
              "13800001111\t北京市\tmobile\t北京市\t北京市\t\tCarrier\t\ttrue\n"
              "01012345678\t北京市\tlandline\t北京市\t北京市\t\t\t\ttrue\n"
              "075712345678\t广东省" + Sep + "佛山市" + Sep + "\U0002000B城\tlandline\t广东省\t佛山市" + Sep +
                  "\U0002000B城\t\t\t\ttrue\n"
              "+12125551234\t美国" + Sep + "加拿大\tinternational\t\t\t美国" + Sep + "加拿大\t\t\t\n"
              "12345\t\tnone\t\t\t\t\t\t\n"
              // Of the same block or area code as numbers above: the same
              // answer, but not complete.
              "1380000111\t北京市\tmobile\t北京市\t北京市\t\tCarrier\t\tfalse\n"
              "0757123456789\t广东省" + Sep + "佛山市" + Sep + "\U0002000B城\tlandline\t广东省\t佛山市" + Sep +
                  "\U0002000B城\t\t\t\tfalse\n";
    CommandRun run = Run(args);
    EXPECT_EQ(run.Out, expected + expected);
    EXPECT_EQ(run.Status, 1) << run.Err;

    EXPECT_EQ(Run({"--json", "13812345678", "075712345678", "+12125551234"}).Out,
              "{\"number\":\"13812345678\",\"result\":0,\"answer\":\"广东省" + Sep + "深圳市\",\"kind\":\"mobile\","
              "\"province\":\"广东省\",\"cities\":[\"深圳市\"],\"carrier\":\"中国移动\",\"card_type\":\"全球通\","
              "\"complete\":true}\n"
              "{\"number\":\"075712345678\",\"result\":0,\"answer\":\"广东省" + Sep + "佛山市" + Sep +
              "\U0002000B城\",\"kind\":\"landline\",\"province\":\"广东省\",\"cities\":[\"佛山市\",\"\U0002000B城\"],"
              "\"complete\":true}\n"
              "{\"number\":\"+12125551234\",\"result\":0,\"answer\":\"美国" + Sep + "加拿大\","
              "\"kind\":\"international\",\"countries\":[\"美国\",\"加拿大\"],\"complete\":null}\n");
}

TEST_F(CommandTest, FieldOfEachRecordIsLookedUpAndTheAnswerAppended) {
    const std::string shenzhen = "广东省" + Sep + "深圳市";
    struct Case {
        std::vector<std::string> Options;
        std::string Input;
        std::string Out;
    } cases[] = {
        // TSV is the default.
        {{"--field", "2"}, "a\t138 1234 5678\tz\nb\t\tz\nc\n",
         "a\t138 1234 5678\tz\t" + shenzhen + "\nb\t\tz\t\nc\t\n"},
        {{"--field=1", "--delimiter=,"}, "0755-12345678,call\n", "0755-12345678,call," + shenzhen + "\n"},
        // A quoted field may hold the delimiter and doubled quotes.
        {{"--field", "3", "--delimiter", ","}, "\"x,\"\"y\"\"\",2,\"+86 138 1234 5678\",end\n",
         "\"x,\"\"y\"\"\",2,\"+86 138 1234 5678\",end," + shenzhen + "\n"},
        {{"--field", "2", "--delimiter", ";"}, "\"a;b\";13812345678\n",
         "\"a;b\";13812345678;" + shenzhen + "\n"},
        // Appended values that hold the delimiter or a quote are quoted.
        {{"--field", "1", "--delimiter", "\t"}, "13912345678\n",
         "13912345678\t\"A\"\"B\\C\x01" + Sep + "D\tE\"\n"},
        {{"--field", "2", "--delimiter", ",", "--details"}, "x,13812345678\nx,12345\n",
         "x,13812345678," + shenzhen + ",mobile,广东省,深圳市,,中国移动,全球通,true\nx,12345,,none,,,,,,\n"},
    };
    for (const Case& c : cases) {
        CommandRun run = Run(c.Options, c.Input);
        EXPECT_EQ(run.Out, c.Out) << c.Input;
        EXPECT_EQ(run.Status, c.Out.find("\t\n") == std::string::npos &&
                                      c.Out.find(",none") == std::string::npos ? 0 : 1) << c.Input << run.Err;
    }
    for (std::vector<std::string> bad : {std::vector<std::string>{"--field", "0"}, {"--field", "x"}, {"--field"},
                                         {"--delimiter", "ab"}, {"--delimiter", "\""}, {"--json", "--field", "1"}}) {
        CommandRun run = Run(bad, "13812345678\n");
        EXPECT_EQ(run.Status, 2) << bad[0] << run.Err;
        EXPECT_TRUE(run.Out.empty()) << bad[0];
    }
}

TEST_F(CommandTest, FieldReadsRecordsAndKeepsTheirLineEnds) {
    const std::string shenzhen = "广东省" + Sep + "深圳市";
    struct Case {
        std::vector<std::string> Options;
        std::string Input;
        std::string Out;
        int Status;
    } cases[] = {
        // A quoted field may hold line breaks: the record comes out whole.
        {{"--field", "2", "--delimiter", ","}, "\"line one\nline two\",13812345678\nb,01012345678\n",
         "\"line one\nline two\",13812345678," + shenzhen + "\nb,01012345678,北京市\n", 0},
        {{"--field", "1"}, "\"138\r\n12345678\"\tnote\n13812345678\t\"x\ny\"\n",
         "\"138\r\n12345678\"\tnote\t\n13812345678\t\"x\ny\"\t" + shenzhen + "\n", 1},
        // A doubled quote inside a quoted field does not end it; a quote
        // inside an unquoted field is a character.
        {{"--field", "2", "--delimiter", ","}, "\"a\"\"\nb\",13812345678\nx\"y,01012345678\n",
         "\"a\"\"\nb\",13812345678," + shenzhen + "\nx\"y,01012345678,北京市\n", 0},
        // Line ends as given: CRLF stays CRLF, a last record without one
        // ends as the one before it.
        {{"--field", "1", "--delimiter", ","}, "13812345678\r\n01012345678\r\n12345",
         "13812345678," + shenzhen + "\r\n01012345678,北京市\r\n12345,\r\n", 1},
        {{"--field", "1"}, "13812345678\n01012345678", "13812345678\t" + shenzhen + "\n01012345678\t北京市\n", 0},
        // A quote never closed runs to the end of the input: one record.
        {{"--field", "2", "--delimiter", ","}, "a,\"12345\nb,13812345678\n",
         "a,\"12345\nb,13812345678\n,\n", 1},
        // The header names the appended columns and is no unanswered number.
        {{"--field", "2", "--delimiter", ",", "--header"}, "name,phone\r\nx,13812345678\r\n",
         "name,phone,answer\r\nx,13812345678," + shenzhen + "\r\n", 0},
        {{"--field", "1", "--header", "--details"}, "phone\n13812345678\n",
         "phone\tanswer\tkind\tprovince\tcities\tcountries\tcarrier\tcard_type\tcomplete\n13812345678\t" +
             shenzhen + "\tmobile\t广东省\t深圳市\t\t中国移动\t全球通\ttrue\n", 0},
        {{"--field", "1", "--header"}, "phone\n", "phone\tanswer\n", 0},
        {{"--field", "1", "--header"}, "", "", 0},
        {{"--field", "1", "--header"}, "\"ph\none\"\n12345\n", "\"ph\none\"\tanswer\n12345\t\n", 1},
    };
    for (const Case& c : cases) {
        CommandRun run = Run(c.Options, c.Input);
        EXPECT_EQ(run.Out, c.Out) << c.Input;
        EXPECT_EQ(run.Status, c.Status) << c.Input << run.Err;
    }
    // Records given as arguments: the first is the header.
    CommandRun run = Run({"--field", "1", "--header", "phone", "13812345678"});
    EXPECT_EQ(run.Out, "phone\tanswer\n13812345678\t" + shenzhen + "\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
    // --header belongs to --field.
    run = Run({"--header"}, "13812345678\n");
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(run.Out.empty());
}

TEST_F(CommandTest, AnOverlongRecordIsSkippedToItsEnd) {
    // The record is cut and not looked up; the LF inside its quoted field
    // past the cut does not end it, so the next record is the next one.
    const std::string longField = "\"" + std::string(20000, 'a') + "\nstill the field\"";
    CommandRun run = Run({"--field", "2", "--delimiter", ","}, longField + ",13812345678\r\nx,01012345678\r\n");
    const std::string out = run.Out;
    ASSERT_GT(out.size(), 16384u);
    EXPECT_EQ(out.substr(0, 16384), longField.substr(0, 16384));
    EXPECT_EQ(out.substr(16384), "...,\r\nx,01012345678,北京市\r\n");
    EXPECT_EQ(run.Status, 1) << run.Err;
}

TEST_F(CommandTest, EachAnswerGoesOutWhenTheInputPauses) {
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    // The feeder sends one line, then waits for its answer before it sends
    // the next, as `tail -f` would; a command that held its output until
    // more input came would leave it waiting.
    const std::string outPath = Folder + "/streamed.out";
    bool allSeen = true;
    const std::vector<std::string> lines = {"13812345678", "01012345678", "+85221234567"};
    CommandRun run = RunCommand(Program, {"--jobs", jobs}, "", [&](int fd) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string line = lines[i] + "\n";
            if (write(fd, line.data(), line.size()) < 0) return;
            bool seen = false;
            for (int wait = 0; wait < 1000 && !seen; ++wait) {
                std::string out = ReadTextFile(outPath);
                seen = std::count(out.begin(), out.end(), '\n') == static_cast<long>(i + 1);
                if (!seen) usleep(10000);
            }
            allSeen = allSeen && seen;
            if (!seen) return;
        }
    }, outPath);
    EXPECT_TRUE(allSeen);
    EXPECT_EQ(ReadTextFile(outPath), "13812345678\t广东省" + Sep + "深圳市\n01012345678\t北京市\n"
                                     "+85221234567\t中国香港\n");
    EXPECT_EQ(run.Status, 0) << run.Err;
  }
}

// Any number of jobs writes what one job writes, byte for byte, with the
// same exit status: every layout, on input of every kind of line (answered
// and not, written forms, bad UTF-8, cut, CRLF, quoted records over several
// lines), long enough for many chunks.
TEST_F(CommandTest, JobsWriteWhatOneJobWrites) {
    const std::vector<std::string> kinds = {
        "13812345678", "01012345678\r", "+85221234567", "", "12345", "+86 755 1234 5678", "\xff\xfe" "138",
        std::string(1500, '9'), "tel:+86-138-1234-5678", "\"a\nb\",13812345678", "x,\"01012345678\"",
        "\t0755\t12345678"};
    std::string input;
    for (int i = 0; i < 30000; ++i) {
        input += kinds[(i * 7 + i / 13) % kinds.size()] + "\n";
        // Now and then lines and records longer than a chunk of the jobs:
        // one line, one quoted field over many lines, each ending in CRLF.
        if (i % 9000 == 4000) input += std::string(300000, '8') + "\r\n";
        if (i % 9000 == 7000) input += "\"" + std::string(100000, 'a') + "\n" + std::string(100000, 'b') + "\",138\r\n";
    }
    input += std::string(200000, '7');  // a last line without its end
    const std::vector<std::vector<std::string>> layouts = {
        {}, {"--details"}, {"--json"}, {"--raw"}, {"--field", "2", "--delimiter", ",", "--header"},
        {"--field", "1", "--details"}};
    for (const auto& layout : layouts) {
        std::vector<std::string> one = layout;
        one.insert(one.end(), {"--jobs", "1"});
        const CommandRun expected = Run(one, input);
        ASSERT_GT(expected.Out.size(), input.size() / 2);
        for (const char* jobs : {"2", "7"}) {
            std::vector<std::string> many = layout;
            many.insert(many.end(), {"--jobs", jobs});
            const CommandRun run = Run(many, input);
            EXPECT_TRUE(run.Out == expected.Out) << "--jobs " << jobs << " after " << (layout.empty() ? "" : layout[0]);
            EXPECT_EQ(run.Status, expected.Status);
        }
    }
    EXPECT_EQ(Run({"--jobs", "0"}).Status, 2);
    EXPECT_EQ(Run({"--jobs", "x"}).Status, 2);
}

// The lines of a stream of any length pass through memory of a fixed size.
TEST_F(CommandTest, JobsTakeNoMoreMemoryForALongerInput) {
    auto feed = [](std::size_t lines) {
        return [lines](int fd) {
            std::string block;
            for (int i = 0; i < 10000; ++i) block += i % 3 == 0 ? "13812345678\n" : i % 3 == 1 ? "+85221234567\n" : "1\n";
            for (std::size_t sent = 0; sent < lines; sent += 10000)
                if (write(fd, block.data(), block.size()) < 0) return;
        };
    };
    const CommandRun small = RunCommand(Program, {"--jobs", "4", "--json"}, "", feed(1000000), "/dev/null");
    const CommandRun large = RunCommand(Program, {"--jobs", "4", "--json"}, "", feed(8000000), "/dev/null");
    EXPECT_EQ(large.Status, 1) << large.Err;
    EXPECT_LT(large.MaxResidentKiB, small.MaxResidentKiB + 16 * 1024);
}

// The command on the sample with its optional tables: English names, time
// zones and kinds of number.
class CommandExtrasTest : public CommandTest {
protected:
    static void SetUpTestSuite() { SetUpWith(SampleDataSetWithExtras()); }
};

TEST_F(CommandExtrasTest, LangEnAnswersInEnglishInEveryLayout) {
    EXPECT_EQ(Run({"--lang", "en", "138 1234 5678", "075712345678", "+12125551234", "95588"}).Out,
              "138 1234 5678\tGuangdong, Shenzhen\n075712345678\tGuangdong, 佛山市, \U0002000B城\n"
              "+12125551234\tUnited States, 加拿大\n95588\t\n");
    // Columns in English too, the Chinese name where there is none.
    EXPECT_EQ(Run({"--lang=en", "--details", "13812345678", "+12125551234", "95588"}).Out,
              "13812345678\tGuangdong, Shenzhen\tmobile\tGuangdong\tShenzhen\t\tChina Mobile\t全球通\ttrue\n"
              "+12125551234\tUnited States, 加拿大\tinternational\t\t\tUnited States, 加拿大\t\t\t\n"
              "95588\t\tshort\t\t\t\t\t\t\n");
    EXPECT_EQ(Run({"--lang", "en", "--field", "2", "--delimiter", ","}, "1,13812345678\n").Out,
              "1,13812345678,\"Guangdong, Shenzhen\"\n");
    EXPECT_EQ(Run({"--lang", "zh", "13812345678"}).Out, "13812345678\t广东省" + Sep + "深圳市\n");
    const CommandRun bad = Run({"--lang", "fr", "13812345678"});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_NE(bad.Err.find("--lang needs en or zh"), std::string::npos) << bad.Err;
}

TEST_F(CommandExtrasTest, JsonCarriesBothLanguagesTheTimeZonesAndTheKind) {
    // 0123456789 and 01234567890 share what a mobile answer depends on, but
    // not their kind: each is asked for its own.
    EXPECT_EQ(Run({"--json", "13812345678", "0123456789", "01234567890", "0123456789"}).Out,
              "{\"number\":\"13812345678\",\"result\":0,\"answer\":\"广东省" + Sep +
                  "深圳市\",\"kind\":\"mobile\",\"province\":\"广东省\",\"cities\":[\"深圳市\"],"
                  "\"carrier\":\"中国移动\",\"card_type\":\"全球通\",\"answer_en\":\"Guangdong, Shenzhen\","
                  "\"province_en\":\"Guangdong\",\"cities_en\":[\"Shenzhen\"],\"carrier_en\":\"China Mobile\","
                  "\"time_zones\":[\"Asia/Shanghai\"],\"complete\":true}\n"
                  "{\"number\":\"0123456789\",\"result\":2,\"answer\":\"\",\"kind\":\"premium_rate\","
                  "\"time_zones\":[\"Asia/Shanghai\"],\"complete\":null}\n"
                  "{\"number\":\"01234567890\",\"result\":2,\"answer\":\"\",\"kind\":\"none\",\"time_zones\":[],"
                  "\"complete\":null}\n"
                  "{\"number\":\"0123456789\",\"result\":2,\"answer\":\"\",\"kind\":\"premium_rate\","
                  "\"time_zones\":[\"Asia/Shanghai\"],\"complete\":null}\n");
}

}  // namespace
}  // namespace whereabouts::testing
