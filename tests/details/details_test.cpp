// The details library on the sample data set (tests/command/fixture_data_set):
// the clean-up, the parts of an answer, the JSON object, the buffer
// contract, and answers equal to those of GetWhereabouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/utf_text.h"
#include "whereabouts.h"
#include "whereabouts_details.h"

namespace {

// The separator of answer parts, U+FF0C, in UTF-8.
const std::string Sep = "\xEF\xBC\x8C";
// The answer the sample data set gives both for the mobile number 13812345678 and for landlines
// under area code 0755: province, separator, city. Changing that block or that area code in the
// sample data breaks the tests below that compare with it.
const std::string Shenzhen = "广东省" + Sep + "深圳市";

// Cleans one number and returns the result. It suits only text the library accepts, the empty
// string included, because any result other than WHEREABOUTS_ANSWERED is recorded as a failure.
// Text that must be refused calls WhereaboutsCleanNumber directly, as BadInputGetsNoAnswer does.
std::string Clean(const std::string& number) {
    char out[WHEREABOUTS_DETAILS_CLEAN_BYTES(1024)];
    std::size_t written = 0;
    EXPECT_EQ(WhereaboutsCleanNumber(number.data(), number.size(), out, sizeof out, &written), WHEREABOUTS_ANSWERED)
        << number;
    // The reported length leaves out the closing NUL, so "075512345678" reports 12.
    EXPECT_EQ(std::strlen(out), written);
    return out;
}

// Looks up one number and ties the result code to the text: WHEREABOUTS_ANSWERED goes with a
// non-empty answer, WHEREABOUTS_NO_ANSWER with an empty one. An error code such as a buffer too
// small therefore fails here, even where the caller expects an empty string.
std::string Answer(const std::string& number, unsigned flags = 0) {
    char out[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    std::size_t written = 0;
    const int result = WhereaboutsGetAnswer(number.data(), number.size(), flags, out, sizeof out, &written);
    EXPECT_EQ(result, out[0] != 0 ? WHEREABOUTS_ANSWERED : WHEREABOUTS_NO_ANSWER) << number;
    return out;
}

std::string Json(const std::string& number, unsigned flags = 0) {
    // One buffer shared by all calls, so this helper must not run on several threads at once. The
    // thread test uses it only before its threads start, and gives each thread a buffer of its
    // own.
    static char out[WHEREABOUTS_DETAILS_JSON_BYTES];
    std::size_t written = 0;
    WhereaboutsGetJson(number.data(), number.size(), flags, out, sizeof out, &written);
    // Built from the reported length instead of up to the first NUL, so a length that disagrees
    // with the text shows up in the comparison. This relies on the buffer being large enough: one
    // too small reports the length needed, not the length written.
    return std::string(out, written);
}

// Runs each row through the clean-up, the lookup after clean-up and the raw lookup, then through
// the UTF-16 forms of the first two. An empty Answer or RawAnswer means that the lookup must find
// nothing.
TEST(DetailsLibrary, WrittenFormsAreCleanedUpAndRawTakesThemAsGiven) {
    struct Case {
        std::string Written;
        std::string Cleaned;
        std::string Answer;     // of the cleaned form
        std::string RawAnswer;  // of the text as given
    } cases[] = {
        {"0755-12345678", "075512345678", Shenzhen, ""},
        {"(010)12345678", "01012345678", "北京市", ""},
        {"（０７５５）１２３４ ５６７８", "075512345678", Shenzhen, ""},
        {"［0755］12345678", "075512345678", Shenzhen, ""},
        {"[0755]12345678", "075512345678", Shenzhen, ""},
        {"138 1234 5678", "13812345678", Shenzhen, ""},
        {"138\t1234\t5678", "13812345678", Shenzhen, ""},
        {"138.1234.5678", "13812345678", Shenzhen, ""},
        {"+86 138-1234-5678", "+8613812345678", Shenzhen, ""},
        {"１３８１２３４５６７８", "13812345678", Shenzhen, ""},
        {"＋８６１３８１２３４５６７８", "+8613812345678", Shenzhen, ""},
        {"  13812345678\t", "13812345678", Shenzhen, ""},
        {"\u3000" "13812345678", "13812345678", Shenzhen, ""},
        {"13812345678", "13812345678", Shenzhen, Shenzhen},
        // tel: URIs: the prefix and the parameters go.
        {"tel:+86-755-1234-5678", "+86075512345678", Shenzhen, ""},
        {"TEL:+8613812345678;ext=12", "+8613812345678", Shenzhen, ""},
        {"tel:0755-1234-5678;phone-context=example.com", "075512345678", Shenzhen, ""},
        {"tel:", "", "", ""},
        // A landline after the home prefix gets its trunk 0 back.
        {"+86 755 1234 5678", "+86075512345678", Shenzhen, ""},
        {"0086-10-12345678", "008601012345678", "北京市", ""},
        {"86 10 12345678", "8601012345678", "北京市", ""},
        {"+86 20 1234 5678", "+8602012345678", "广东省" + Sep + "广州市", ""},
        {"00186 755 12345678", "00186075512345678", Shenzhen, ""},
        {"+86 (0)755 1234 5678", "+86075512345678", Shenzhen, ""},
        {"+867551234", "+8607551234", Shenzhen, ""},
        // "86" is a home prefix only in a text of more than 8 units.
        {"86 755 123", "86755123", "", ""},
        {"+86 13812345678", "+8613812345678", Shenzhen, ""},
        {"+1 212 555 1234", "+12125551234", "美国" + Sep + "加拿大", ""},
        // Extensions are dropped.
        {"0755-12345678 ext. 123", "075512345678", Shenzhen, ""},
        {"0755 1234 5678 EXT:9", "075512345678", Shenzhen, ""},
        {"01012345678#123", "01012345678", "北京市", "北京市"},
        {"+86 10 1234 5678 x12", "+8601012345678", "北京市", ""},
        {"13812345678转8001", "13812345678", Shenzhen, Shenzhen},
        // Not an extension: the text is left to the lookup.
        {"x123", "x123", "", ""},
        {"12345 ext.", "12345ext", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // For "+86 755 1234 5678" the spaces go and a 0 is put in before 755, which gives
        // "+86075512345678". The mobile number "+86 13812345678" loses its space but gets no 0.
        EXPECT_EQ(Clean(c.Written), c.Cleaned) << c.Written;
        EXPECT_EQ(Answer(c.Written), c.Answer) << c.Written;
        // The raw flag skips the clean-up, so "138 1234 5678" finds nothing here although the line
        // above finds Shenzhen. "01012345678#123" is answered either way, since the lookup itself
        // accepts what follows the number.
        EXPECT_EQ(Answer(c.Written, WHEREABOUTS_DETAILS_RAW), c.RawAnswer) << c.Written;

        // The UTF-16 forms agree.
        const std::u16string written = whereabouts::testing::Utf16(c.Written);
        // The call below is told of 64 units. The longest cleaned form in the table,
        // "00186075512345678", takes 17 and a NUL, so a longer row has to stay under that room.
        char16_t cleaned[WHEREABOUTS_DETAILS_CLEAN_BYTES(64)];
        // The UTF-16 form takes no length and reads up to the NUL, so a row with a NUL inside its
        // text could not be checked this way.
        EXPECT_EQ(WhereaboutsCleanNumber16(written.c_str(), cleaned, 64, nullptr), WHEREABOUTS_ANSWERED);
        EXPECT_EQ(whereabouts::testing::Utf8(cleaned), c.Cleaned) << c.Written;
        char16_t answer[WHEREABOUTS_ANSWER_UNITS];
        // The result code is not looked at here; the text alone is compared, with an empty one
        // standing for no answer.
        WhereaboutsGetAnswer16(written.c_str(), 0, answer);
        EXPECT_EQ(whereabouts::testing::Utf8(answer), c.Answer) << c.Written;
    }
}

// Checks the separate fields of a lookup against the data set's names. For 13800001111 province
// and city are both "北京市" and both fields are filled, while the joined answer holds the name once.
TEST(DetailsLibrary, PartsSplitTheAnswerAsTheDataSetHoldsIt) {
    struct Case {
        std::string Number;
        int Kind;
        std::string Province;
        std::vector<std::string> Cities, Countries;
        std::string Carrier, CardType;
    } cases[] = {
        {"138 1234 5678", WHEREABOUTS_KIND_MOBILE, "广东省", {"深圳市"}, {}, "中国移动", "全球通"},
        {"15000001234", WHEREABOUTS_KIND_MOBILE, "广东省", {"\U0002000B城"}, {}, "中国移动", ""},
        // Province and city the same: the answer names it once, the parts
        // keep both.
        {"13800001111", WHEREABOUTS_KIND_MOBILE, "北京市", {"北京市"}, {}, "Carrier", ""},
        {"01012345678", WHEREABOUTS_KIND_LANDLINE, "北京市", {"北京市"}, {}, "", ""},
        {"075712345678", WHEREABOUTS_KIND_LANDLINE, "广东省", {"佛山市", "\U0002000B城"}, {}, "", ""},
        {"+12125551234", WHEREABOUTS_KIND_INTERNATIONAL, "", {}, {"美国", "加拿大"}, "", ""},
        {"12345", WHEREABOUTS_KIND_NONE, "", {}, {}, "", ""},
        {"13000001234", WHEREABOUTS_KIND_NONE, "", {}, {}, "", ""},  // a handset number without a block
    };
    for (const Case& c : cases) {
        WhereaboutsDetails d;
        std::memset(&d, 0x5A, sizeof d);  // every field must be written
        const int result = WhereaboutsGetDetails(c.Number.data(), c.Number.size(), 0, &d);
        // The code is handed over twice, as the return value and inside the struct, and the two
        // must agree.
        EXPECT_EQ(result, d.result) << c.Number;
        // A kind of none and the code for no answer go together: 13000001234 looks like a handset
        // number, but it has no block and so gets both.
        EXPECT_EQ(d.result, c.Kind == WHEREABOUTS_KIND_NONE ? WHEREABOUTS_NO_ANSWER : WHEREABOUTS_ANSWERED);
        EXPECT_EQ(d.kind, c.Kind) << c.Number;
        // The joined answer inside the struct must be the same text that WhereaboutsGetAnswer
        // gives for the number.
        EXPECT_EQ(d.answer, Answer(c.Number)) << c.Number;
        EXPECT_EQ(d.province, c.Province) << c.Number;
        // An ASSERT, not an EXPECT, because the loop below uses the library's count to index the
        // expected list. A count too high would read past that list's end.
        ASSERT_EQ(d.city_count, static_cast<int>(c.Cities.size())) << c.Number;
        for (int i = 0; i < d.city_count; ++i) EXPECT_EQ(d.cities[i], c.Cities[i]) << c.Number;
        ASSERT_EQ(d.country_count, static_cast<int>(c.Countries.size())) << c.Number;
        for (int i = 0; i < d.country_count; ++i) EXPECT_EQ(d.countries[i], c.Countries[i]) << c.Number;
        EXPECT_EQ(d.carrier, c.Carrier) << c.Number;
        EXPECT_EQ(d.card_type, c.CardType) << c.Number;
    }
    EXPECT_STREQ(WhereaboutsKindName(WHEREABOUTS_KIND_MOBILE), "mobile");
    EXPECT_STREQ(WhereaboutsKindName(WHEREABOUTS_KIND_LANDLINE), "landline");
    EXPECT_STREQ(WhereaboutsKindName(WHEREABOUTS_KIND_INTERNATIONAL), "international");
    EXPECT_STREQ(WhereaboutsKindName(WHEREABOUTS_KIND_NONE), "none");
    // A value outside the known kinds gets the name "none", not a null pointer, so callers can
    // print what comes back without checking the kind first.
    EXPECT_STREQ(WhereaboutsKindName(-7), "none");
}

// Holds the raw lookups to GetWhereabouts, code and text alike, over complete, cut short, unknown,
// empty and uncleaned numbers.
TEST(DetailsLibrary, AnswersAreThoseOfGetWhereabouts) {
    const std::vector<std::string> numbers = {
        "13812345678", "13800001111", "15000001234", "13000001234", "138000", "008613812345678",
        "075512345678", "02012345678", "01012345678", "075712345678", "+12125551234", "+1", "+4420",
        "+44", "+85221234567", "12345", "+0", "", "+86", "0", "1", "+17912345678", "13912345678",
        "138 1234 5678", "１３８", "0755-1234"};
    for (const std::string& number : numbers) {
        const std::u16string units = whereabouts::testing::Utf16(number);
        char16_t expected[WHEREABOUTS_ANSWER_UNITS], got[WHEREABOUTS_ANSWER_UNITS];
        const int expectedResult = GetWhereabouts(units.c_str(), expected);
        // The raw flag is needed for the two to agree. GetWhereabouts does no clean-up, so for
        // "138 1234 5678" a cleaned lookup would find Shenzhen where the other finds nothing.
        EXPECT_EQ(WhereaboutsGetAnswer16(units.c_str(), WHEREABOUTS_DETAILS_RAW, got), expectedResult) << number;
        EXPECT_EQ(std::u16string(got), std::u16string(expected)) << number;

        WhereaboutsDetails d;
        EXPECT_EQ(WhereaboutsGetDetails16(units.c_str(), WHEREABOUTS_DETAILS_RAW, &d), expectedResult) << number;
        // The struct holds UTF-8 even when it is filled from a UTF-16 number, so the expected
        // answer is converted before the comparison.
        EXPECT_EQ(d.answer, whereabouts::testing::Utf8(expected)) << number;
    }
}

// Whether a number has all its digits: the answer is that of its block or
// area code either way.
TEST(DetailsLibrary, CompleteTellsWhetherANumberHasAllItsDigits) {
    constexpr int Yes = WHEREABOUTS_COMPLETE_YES, No = WHEREABOUTS_COMPLETE_NO,
                  NotJudged = WHEREABOUTS_COMPLETE_NOT_JUDGED;
    // A row without a third value gets Flags 0 and is cleaned up first. The rows ending in x or #
    // ask for the raw lookup, so that the extra character is still there when the digits are
    // judged.
    struct Case {
        std::string Number;
        int Complete;
        unsigned Flags = 0;
    } cases[] = {
        // Mobile: exactly 11 digits, after any home-country prefix or trunk 0.
        {"13812345678", Yes}, {"+86 138 1234 5678", Yes}, {"8613812345678", Yes}, {"013812345678", Yes},
        {"1381234", No}, {"1381234567", No}, {"138123456789", No},
        // Landline: 8 digits after a code of 3 with its 0, 7 or 8 after one of 4.
        {"01012345678", Yes}, {"020-1234-5678", Yes}, {"0101234567", No}, {"010123456789", No},
        {"020-1234", No}, {"075512345678", Yes}, {"07551234567", Yes}, {"+86 755 1234 5678", Yes},
        {"0755123456", No}, {"0755123456789", No},
        // Only digits count: a number looked up as given with more in it.
        {"13812345678x", No, WHEREABOUTS_DETAILS_RAW}, {"075512345678#", No, WHEREABOUTS_DETAILS_RAW},
        // Not judged: international numbers, numbers without an answer.
        {"+12125551234", NotJudged}, {"+1", NotJudged}, {"12345", NotJudged}, {"0999", NotJudged}, {"", NotJudged},
    };
    for (const Case& c : cases) {
        WhereaboutsDetails d;
        WhereaboutsGetDetails(c.Number.data(), c.Number.size(), c.Flags, &d);
        EXPECT_EQ(d.complete, c.Complete) << c.Number;
        const std::string json = Json(c.Number, c.Flags);
        // The three states of the field appear in JSON as true, false and null. "complete" is the
        // last member, so each expected tail takes in the closing brace.
        const char* shown = c.Complete == Yes ? ",\"complete\":true}" : c.Complete == No ? ",\"complete\":false}"
                                                                                       : ",\"complete\":null}";
        // Compares only the end of the object. The tail for true is 17 characters, so the last 17
        // of the JSON are taken; the subtraction needs the JSON to be at least as long as the
        // tail.
        EXPECT_EQ(json.substr(json.size() - std::strlen(shown)), shown) << c.Number;
    }
}

// Compares whole objects, so the order of the members counts as well as their values. Parts
// without a value are left out: a landline shows no carrier, and 13912345678, which has a carrier
// but no card type, shows no card_type. "complete" stays even when it is null.
TEST(DetailsLibrary, JsonIsTheObjectOfTheCommand) {
    struct Case {
        std::string Number;
        std::string Json;
    } cases[] = {
        {"13812345678", "{\"number\":\"13812345678\",\"result\":0,\"answer\":\"" + Shenzhen +
                            "\",\"kind\":\"mobile\",\"province\":\"广东省\",\"cities\":[\"深圳市\"],"
                            "\"carrier\":\"中国移动\",\"card_type\":\"全球通\",\"complete\":true}"},
        {"075712345678", "{\"number\":\"075712345678\",\"result\":0,\"answer\":\"广东省" + Sep + "佛山市" + Sep +
                             "\U0002000B城\",\"kind\":\"landline\",\"province\":\"广东省\","
                             "\"cities\":[\"佛山市\",\"\U0002000B城\"],\"complete\":true}"},
        {"+12125551234", "{\"number\":\"+12125551234\",\"result\":0,\"answer\":\"美国" + Sep +
                             "加拿大\",\"kind\":\"international\",\"countries\":[\"美国\",\"加拿大\"],"
                             "\"complete\":null}"},
        {"12345", "{\"number\":\"12345\",\"result\":2,\"answer\":\"\",\"kind\":\"none\",\"complete\":null}"},
        // Quote, backslash and control characters are escaped, in the
        // number and in the names.
        {"\"1\\\x01",
         "{\"number\":\"\\\"1\\\\\\u0001\",\"result\":2,\"answer\":\"\",\"kind\":\"none\",\"complete\":null}"},
        {"13912345678", "{\"number\":\"13912345678\",\"result\":0,\"answer\":\"A\\\"B\\\\C\\u0001" + Sep +
                            "D\\tE\",\"kind\":\"mobile\",\"province\":\"A\\\"B\\\\C\\u0001\","
                            "\"cities\":[\"D\\tE\"],\"carrier\":\"Carrier\",\"complete\":true}"},
        // Not UTF-8: shown with U+FFFD, not looked up.
        {"138\xff" "12345678", "{\"number\":\"138\xEF\xBF\xBD" "12345678\",\"result\":2,\"answer\":\"\","
                               "\"kind\":\"none\",\"complete\":null}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json(c.Number), c.Json) << c.Number;
        // The same object from details looked up before.
        WhereaboutsDetails d;
        WhereaboutsGetDetails(c.Number.data(), c.Number.size(), 0, &d);
        char json[WHEREABOUTS_DETAILS_JSON_BYTES];
        // The number is passed again beside the details and is escaped anew. The text must match
        // that of the one-step call, including the U+FFFD shown for the row that is not UTF-8.
        EXPECT_EQ(WhereaboutsRenderJson(c.Number.data(), c.Number.size(), &d, json, sizeof json, nullptr),
                  WHEREABOUTS_ANSWERED);
        EXPECT_EQ(json, c.Json) << c.Number;
    }
    // Too long: its first bytes and "...", not looked up.
    const std::string tooLong = std::string(1024, '1') + "3";
    // The number is 1025 bytes, one more than is shown. Its last byte, the 3, is dropped and three
    // dots follow the 1024 ones.
    const std::string tooLongJson =
        "{\"number\":\"" + std::string(1024, '1') + "...\",\"result\":2,\"answer\":\"\",\"kind\":\"none\",\"complete\":null}";
    EXPECT_EQ(Json(tooLong), tooLongJson);
    WhereaboutsDetails none;
    WhereaboutsGetDetails(tooLong.data(), tooLong.size(), 0, &none);
    char json[WHEREABOUTS_DETAILS_JSON_BYTES];
    // Rendering makes the same cut itself, here from a NUL-terminated number, while result 2 and
    // the kind none come from the details looked up above.
    WhereaboutsRenderJson(tooLong.c_str(), WHEREABOUTS_DETAILS_NUL_TERMINATED, &none, json, sizeof json, nullptr);
    EXPECT_EQ(json, tooLongJson);

    // The largest object fits the documented size: a number of control
    // characters, each escaped into six bytes.
    const std::string controls(1024, '\x01');
    std::size_t written = 0;
    // 1024 bytes is just within the limit, so nothing is cut, and the escapes alone take 1024
    // times 6, or 6144 bytes. If the object did not fit, the result would be
    // WHEREABOUTS_DETAILS_BUFFER_TOO_SMALL instead.
    EXPECT_EQ(WhereaboutsGetJson(controls.data(), controls.size(), 0, json, sizeof json, &written),
              WHEREABOUTS_NO_ANSWER);
    EXPECT_EQ(written, std::strlen(json));
}

// Each function, on buffers of every size up to what it needs: a buffer too
// small gets the empty text and the size needed, and nothing is written
// past a buffer's end.
TEST(DetailsLibrary, BuffersAreNeverOverrun) {
    const std::string number = "+86 755 1234 5678";
    using Call = int (*)(const std::string&, char*, std::size_t, std::size_t*);
    // Lambdas without captures convert to plain function pointers, which gives functions with
    // different parameters one shape for the loop below. The data set description takes no number
    // and ignores it.
    const struct {
        const char* Name;
        Call Function;
        int Result;
    } calls[] = {
        {"clean", [](const std::string& n, char* out, std::size_t size, std::size_t* written) {
             return WhereaboutsCleanNumber(n.data(), n.size(), out, size, written);
         }, WHEREABOUTS_ANSWERED},
        {"answer", [](const std::string& n, char* out, std::size_t size, std::size_t* written) {
             return WhereaboutsGetAnswer(n.data(), n.size(), 0, out, size, written);
         }, WHEREABOUTS_ANSWERED},
        {"json", [](const std::string& n, char* out, std::size_t size, std::size_t* written) {
             return WhereaboutsGetJson(n.data(), n.size(), 0, out, size, written);
         }, WHEREABOUTS_ANSWERED},
        {"data set", [](const std::string&, char* out, std::size_t size, std::size_t* written) {
             return WhereaboutsDescribeDataSet(out, size, written);
         }, WHEREABOUTS_ANSWERED},
    };
    for (const auto& call : calls) {
        char full[WHEREABOUTS_DETAILS_JSON_BYTES];
        std::size_t needed = 0;
        // The first call has ample room and sets the reference text and length. The sizes tried
        // below depend on that length, so a failure here ends the test.
        ASSERT_EQ(call.Function(number, full, sizeof full, &needed), call.Result) << call.Name;
        ASSERT_EQ(std::strlen(full), needed) << call.Name;
        // The length needed leaves out the NUL, so a room of exactly that size is still too small
        // and one more is the first that fits. The cleaned number has 15 bytes: sizes 0 to 15 must
        // fail and 16 must succeed.
        for (std::size_t size = 0; size <= needed + 1; ++size) {
            // The 16 extra bytes lie past the room the call is told of. Filled with '#', they show
            // a write beyond it without the test itself leaving the vector.
            std::vector<char> buffer(size + 16, '#');
            // A value that none of the calls should report, so a call that leaves the length unset
            // is noticed.
            std::size_t written = 12345;
            const int result = call.Function(number, buffer.data(), size, &written);
            EXPECT_EQ(written, needed) << call.Name << " " << size;
            if (size > needed) {
                EXPECT_EQ(result, call.Result) << call.Name << " " << size;
                EXPECT_EQ(std::string(buffer.data()), std::string(full)) << call.Name;
            } else {
                EXPECT_EQ(result, WHEREABOUTS_DETAILS_BUFFER_TOO_SMALL) << call.Name << " " << size;
                // With a room of 0 there is no place even for the NUL, and the first byte already
                // belongs to the guard, which the loop below checks.
                if (size > 0) {
                    EXPECT_EQ(buffer[0], 0) << call.Name << " " << size;
                }
            }
            // From the end of the room on, the fill must be untouched: for size 5 these are bytes
            // 5 to 20. In a room too small, what follows the leading NUL is left unchecked.
            for (std::size_t i = std::min(size, needed + 1); i < buffer.size(); ++i)
                ASSERT_EQ(buffer[i], '#') << call.Name << " " << size << " wrote at " << i;
        }
    }
    // The UTF-16 clean-up, likewise.
    char16_t units[32];
    std::size_t written = 0;
    // The cleaned form is 15 units, so a room of 15 lacks the place for the NUL and 16 is the
    // smallest that works. Sizes and lengths here count UTF-16 units, not bytes.
    EXPECT_EQ(WhereaboutsCleanNumber16(u"+86 755 1234 5678", units, 15, &written),
              WHEREABOUTS_DETAILS_BUFFER_TOO_SMALL);
    EXPECT_EQ(written, 15u);
    EXPECT_EQ(units[0], 0);
    EXPECT_EQ(WhereaboutsCleanNumber16(u"+86 755 1234 5678", units, 16, &written), WHEREABOUTS_ANSWERED);
    EXPECT_EQ(std::u16string(units), u"+86075512345678");
}

// Separates three outcomes: a missing pointer has its own code, the clean-up refuses bad text with
// WHEREABOUTS_DETAILS_BAD_NUMBER, and a lookup of the same text just has no answer.
TEST(DetailsLibrary, BadInputGetsNoAnswer) {
    char out[WHEREABOUTS_DETAILS_JSON_BYTES];
    WhereaboutsDetails d;
    char16_t units[WHEREABOUTS_ANSWER_UNITS];
    // Missing pointers.
    EXPECT_EQ(WhereaboutsCleanNumber(nullptr, 0, out, sizeof out, nullptr), WHEREABOUTS_MISSING_POINTER);
    // The missing output is reported as such even though its size is 0, which with a real pointer
    // would mean a buffer too small.
    EXPECT_EQ(WhereaboutsCleanNumber("1", 1, nullptr, 0, nullptr), WHEREABOUTS_MISSING_POINTER);
    EXPECT_EQ(WhereaboutsGetAnswer(nullptr, 0, 0, out, sizeof out, nullptr), WHEREABOUTS_MISSING_POINTER);
    EXPECT_EQ(WhereaboutsGetAnswer16(u"1", 0, nullptr), WHEREABOUTS_MISSING_POINTER);
    EXPECT_EQ(WhereaboutsGetDetails("1", 1, 0, nullptr), WHEREABOUTS_MISSING_POINTER);
    EXPECT_EQ(WhereaboutsGetDetails16(nullptr, 0, &d), WHEREABOUTS_MISSING_POINTER);
    EXPECT_EQ(WhereaboutsGetJson("1", 1, 0, nullptr, 0, nullptr), WHEREABOUTS_MISSING_POINTER);
    EXPECT_EQ(WhereaboutsRenderJson("1", 1, nullptr, out, sizeof out, nullptr), WHEREABOUTS_MISSING_POINTER);

    // Not UTF-8, a NUL byte, too long: not cleaned, not answered, whatever
    // the form after them.
    const std::string bad[] = {std::string("138\xC0\xAF" "12345678"), std::string("13812345678\0" "9", 13),
                               "13812345678" + std::string(1024, ' ')};
    // The explicit length of 13 keeps the NUL and the 9 after it in the second text. The third is
    // 11 digits and 1024 spaces: the limit applies to the text as written, so it is refused
    // although its cleaned form would be short.
    for (const std::string& number : bad) {
        EXPECT_EQ(WhereaboutsCleanNumber(number.data(), number.size(), out, sizeof out, nullptr),
                  WHEREABOUTS_DETAILS_BAD_NUMBER);
        // A refusal still leaves a valid empty string, so a caller that ignores the code does not
        // read old text.
        EXPECT_STREQ(out, "");
        EXPECT_EQ(WhereaboutsGetAnswer(number.data(), number.size(), 0, out, sizeof out, nullptr),
                  WHEREABOUTS_NO_ANSWER);
        EXPECT_EQ(WhereaboutsGetDetails(number.data(), number.size(), 0, &d), WHEREABOUTS_NO_ANSWER);
        EXPECT_EQ(d.kind, WHEREABOUTS_KIND_NONE);
    }
    // A NUL-terminated number: the text up to its NUL.
    EXPECT_EQ(WhereaboutsGetAnswer("138 1234 5678", WHEREABOUTS_DETAILS_NUL_TERMINATED, 0, out, sizeof out, nullptr),
              WHEREABOUTS_ANSWERED);
    EXPECT_EQ(out, Shenzhen);

    // UTF-16 beyond the clean-up's length: cleaned, no answer; raw, the
    // answer of GetWhereabouts, which takes any length.
    std::u16string longNumber = u"13812345678" + std::u16string(1100, u'9');
    // The number has 1111 units, over the 1024 the clean-up takes. The lookup that cleans first
    // gives up on it, although its leading digits are those of a known block.
    EXPECT_EQ(WhereaboutsGetAnswer16(longNumber.c_str(), 0, units), WHEREABOUTS_NO_ANSWER);
    EXPECT_EQ(units[0], 0);
    EXPECT_EQ(WhereaboutsGetAnswer16(longNumber.c_str(), WHEREABOUTS_DETAILS_RAW, units), WHEREABOUTS_ANSWERED);
    EXPECT_EQ(whereabouts::testing::Utf8(units), Shenzhen);
    EXPECT_EQ(WhereaboutsCleanNumber16(longNumber.c_str(), units, 1200, nullptr), WHEREABOUTS_DETAILS_BAD_NUMBER);
}

// Runs the same lookups on four threads at once and compares them with answers worked out
// beforehand on one thread, so state shared between calls in the library would show as a mismatch.
TEST(DetailsLibrary, ThreadsGetTheAnswersOfOneThread) {
    const std::vector<std::string> numbers = {"13812345678", "+86 755 1234 5678", "075712345678", "+12125551234",
                                              "12345", "15000001234"};
    std::vector<std::string> expected;
    for (const std::string& number : numbers) expected.push_back(Json(number));
    // One counter for each thread, written only by that thread, so no lock is needed. They are
    // read after the joins.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread's index is captured by value, because the loop goes on changing its variable
        // while the threads run. The other captures are references to locals that outlive the
        // joins.
        threads.emplace_back([&, t] {
            char json[WHEREABOUTS_DETAILS_JSON_BYTES];
            for (int round = 0; round < 2000; ++round) {
                // Adding the index makes the threads look up different numbers in the same round:
                // in round 5, thread 0 takes entry 5 and thread 2 takes entry 7 % 6 = 1.
                const std::size_t i = static_cast<std::size_t>(round + t) % numbers.size();
                std::size_t n = 0;
                WhereaboutsGetJson(numbers[i].data(), numbers[i].size(), 0, json, sizeof json, &n);
                if (std::string(json, n) != expected[i]) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(DetailsLibrary, VersionAndDataSet) {
    // The version and the ABI number come from the library on one side and from the header this
    // test was built with on the other, so a library that does not match its header fails here.
    EXPECT_STREQ(WhereaboutsDetailsVersion(), WHEREABOUTS_VERSION);
    EXPECT_EQ(WhereaboutsDetailsAbiVersion(), WHEREABOUTS_DETAILS_ABI_VERSION);
    EXPECT_EQ(WhereaboutsDetailsHasDataSet(), 1);
    char text[256];
    EXPECT_EQ(WhereaboutsDescribeDataSet(text, sizeof text, nullptr), WHEREABOUTS_ANSWERED);
    // Searches for the counts inside the description, so other wording around them may change
    // freely. Adding a table, block or record to the sample data set means changing these numbers
    // too.
    EXPECT_NE(std::string(text).find("handset tables 13 15, 4 mobile blocks, 5 area-code records, "
                                     "4 calling-code records"),
              std::string::npos)
        << text;
}

}  // namespace
