// The details library on the sample data set with its optional tables:
// answers in English (with the Chinese name where there is no English one),
// the time zones of a number's longest prefix, and the kind of a national
// number without a place. GetWhereabouts answers as without the tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/utf_text.h"
#include "whereabouts.h"
#include "whereabouts_details.h"

namespace {

// Chinese answers join their parts with this mark, English ones with a plain comma and space. As a
// std::string it can be added to the literals around it in the tables below.
const std::string Sep = "\xEF\xBC\x8C";  // U+FF0C

// Gives the answer as a string, checking on the way that the reported length leaves out the
// terminator. The result code is dropped and the buffer starts unset, so a number without an
// answer, such as 12345, gives "" only because the call still writes the terminator.
std::string Answer(const std::string& number, unsigned flags) {
    char out[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    std::size_t written = 0;
    WhereaboutsGetAnswer(number.data(), number.size(), flags, out, sizeof out, &written);
    EXPECT_EQ(std::strlen(out), written);
    return out;
}

// Takes its length from the reported count and copies the text out before returning, so the shared
// static buffer can be reused by the next call.
std::string Json(const std::string& number, unsigned flags) {
    static char out[WHEREABOUTS_DETAILS_JSON_BYTES];
    std::size_t written = 0;
    WhereaboutsGetJson(number.data(), number.size(), flags, out, sizeof out, &written);
    return std::string(out, written);
}

// The struct starts unset, so what the tests read from it, also for numbers without an answer,
// must have been filled by the call. They read the outcome from d.result, as the returned code is
// dropped.
WhereaboutsDetails Details(const std::string& number, unsigned flags) {
    WhereaboutsDetails d;
    WhereaboutsGetDetails(number.data(), number.size(), flags, &d);
    return d;
}

// Reads only the counted entries, so one comparison of vectors checks number, order and names of
// the zones together.
std::vector<std::string> Zones(const WhereaboutsDetails& d) {
    std::vector<std::string> zones;
    for (int i = 0; i < d.time_zone_count; ++i) zones.push_back(d.time_zones[i]);
    return zones;
}

constexpr unsigned English = WHEREABOUTS_DETAILS_ENGLISH;
constexpr unsigned TimeZones = WHEREABOUTS_DETAILS_TIME_ZONES;

TEST(DetailsExtras, EnglishAnswersNameTheSamePartsAsTheChinese) {
    const struct {
        const char* Number;
        std::string Chinese, InEnglish;
    } cases[] = {
        {"13812345678", "广东省" + Sep + "深圳市", "Guangdong, Shenzhen"},
        // A municipality is named once, in both languages.
        {"13800001234", "北京市", "Beijing"},
        {"01012345678", "北京市", "Beijing"},
        // Names without an English name stand in Chinese.
        {"15000001234", "广东省" + Sep + "\U0002000B城", "Guangdong, \U0002000B城"},
        {"075712345678", "广东省" + Sep + "佛山市" + Sep + "\U0002000B城", "Guangdong, 佛山市, \U0002000B城"},
        {"+12125551234", "美国" + Sep + "加拿大", "United States, 加拿大"},
        {"+44 20 7946 0000", "英国", "United Kingdom"},
        {"12345", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Answer(c.Number, 0), c.Chinese) << c.Number;
        EXPECT_EQ(Answer(c.Number, English), c.InEnglish) << c.Number;
        // The English flag turns the text of WhereaboutsGetAnswer into English, but in the details
        // it only adds answer_en: d.answer stays Chinese.
        const WhereaboutsDetails d = Details(c.Number, English);
        EXPECT_EQ(std::string(d.answer), c.Chinese) << c.Number;
        EXPECT_EQ(std::string(d.answer_en), c.InEnglish) << c.Number;
        // The UTF-16 form answers alike.
        char16_t units[WHEREABOUTS_ANSWER_UNITS];
        const std::u16string number = whereabouts::testing::Utf16(c.Number);
        // No length or room is passed here: the number ends at its terminator, and the buffer must
        // have the full WHEREABOUTS_ANSWER_UNITS.
        WhereaboutsGetAnswer16(reinterpret_cast<const WhereaboutsUnit*>(number.c_str()), English,
                               reinterpret_cast<WhereaboutsUnit*>(units));
        EXPECT_EQ(whereabouts::testing::Utf8(units), c.InEnglish) << c.Number;
    }
    // GetWhereabouts gives the Chinese answer, the optional tables aside.
    char16_t answer[WHEREABOUTS_ANSWER_UNITS];
    // Stops the test on any other result, as the buffer is unset and is read next.
    ASSERT_EQ(GetWhereabouts(reinterpret_cast<const WhereaboutsUnit*>(u"13812345678"),
                             reinterpret_cast<WhereaboutsUnit*>(answer)),
              WHEREABOUTS_ANSWERED);
    EXPECT_EQ(whereabouts::testing::Utf8(answer), "广东省" + Sep + "深圳市");
}

// English arrays run beside the Chinese ones by index. A missing name leaves an empty entry in its
// place rather than moving the later ones up, and it is the joined answer_en that puts the Chinese
// name there.
TEST(DetailsExtras, EnglishFieldsAreEmptyWhereThereIsNoEnglishName) {
    WhereaboutsDetails d = Details("13812345678", English);
    EXPECT_EQ(d.filled, English);
    EXPECT_STREQ(d.province_en, "Guangdong");
    EXPECT_STREQ(d.cities_en[0], "Shenzhen");
    EXPECT_STREQ(d.carrier_en, "China Mobile");
    d = Details("15000001234", English);
    EXPECT_STREQ(d.cities[0], "\U0002000B城");
    EXPECT_STREQ(d.cities_en[0], "");
    d = Details("+12125551234", English);
    // The two entries read below exist only if the count is 2, so a wrong count ends the test
    // here.
    ASSERT_EQ(d.country_count, 2);
    EXPECT_STREQ(d.countries_en[0], "United States");
    EXPECT_STREQ(d.countries_en[1], "");
    // Without the flag, nothing English is filled.
    d = Details("13812345678", 0);
    EXPECT_EQ(d.filled, 0u);
    EXPECT_STREQ(d.answer_en, "");
    EXPECT_STREQ(d.province_en, "");
}

TEST(DetailsExtras, TimeZonesAreThoseOfTheLongestPrefix) {
    // For example, 075512345678 loses its trunk 0 and is looked up as 8675512345678, the same
    // digits as +86 755 1234 5678. Both give Asia/Hong_Kong, where other numbers under 86 give
    // Asia/Shanghai. 8008108888 shows that zones do not need a place.
    const struct {
        const char* Number;
        std::vector<std::string> Zones;
    } cases[] = {
        {"+12125551234", {"America/New_York"}},
        {"+13105551234", {"America/New_York", "America/Chicago"}},
        {"13812345678", {"Asia/Shanghai"}},
        // A national number is 86 and its digits after the trunk 0.
        {"075512345678", {"Asia/Hong_Kong"}},
        {"+86 755 1234 5678", {"Asia/Hong_Kong"}},
        {"8008108888", {"Asia/Shanghai"}},
        {"+999", {}},  // no answer: no zones
        {"12345", {}},
    };
    // Zones( ) is the helper above, while c.Zones is the expected column of the table.
    for (const auto& c : cases) EXPECT_EQ(Zones(Details(c.Number, TimeZones)), c.Zones) << c.Number;
    // A prefix of more zones than the details hold gives the first of them.
    const WhereaboutsDetails many = Details("+85212345678", TimeZones);
    EXPECT_EQ(many.time_zone_count, WHEREABOUTS_DETAILS_MAX_TIME_ZONES);
    EXPECT_STREQ(many.time_zones[0], "Etc/ZoneAa");
    EXPECT_EQ(Details("+12125551234", 0).time_zone_count, 0);
}

TEST(DetailsExtras, NumbersWithoutAPlaceHaveTheirKind) {
    const struct {
        const char* Number;
        int Kind;
        int Cost;
    } cases[] = {
        {"110", WHEREABOUTS_KIND_EMERGENCY, WHEREABOUTS_COST_TOLL_FREE},  // the longer prefix wins
        {"119", WHEREABOUTS_KIND_SHORT, WHEREABOUTS_COST_STANDARD_RATE},
        {"95588", WHEREABOUTS_KIND_SHORT, WHEREABOUTS_COST_STANDARD_RATE},
        {"955881", WHEREABOUTS_KIND_NONE, 0},  // another length
        {"4008108888", WHEREABOUTS_KIND_SHARED_COST, 0},
        {"400-810-8888", WHEREABOUTS_KIND_SHARED_COST, 0},
        {"+86 400 810 8888", WHEREABOUTS_KIND_SHARED_COST, 0},
        {"40081088889", WHEREABOUTS_KIND_NONE, 0},
        {"8008108888", WHEREABOUTS_KIND_TOLL_FREE, 0},
        {"0123456789", WHEREABOUTS_KIND_PREMIUM_RATE, 0},  // a prefix with its leading 0
        {"13812345678", WHEREABOUTS_KIND_MOBILE, 0},      // a place comes first
        {"12345", WHEREABOUTS_KIND_NONE, 0},
    };
    for (const auto& c : cases) {
        const WhereaboutsDetails d = Details(c.Number, 0);
        EXPECT_EQ(d.kind, c.Kind) << c.Number;
        EXPECT_EQ(d.cost, c.Cost) << c.Number;
        // Leans on the numeric order of the kinds: those from TOLL_FREE upward are taken to have
        // no place, and so no answer. A kind with a place that is numbered in that range would
        // fail here.
        if (c.Kind >= WHEREABOUTS_KIND_TOLL_FREE) {
            EXPECT_EQ(d.result, WHEREABOUTS_NO_ANSWER) << c.Number;
            EXPECT_STREQ(d.answer, "") << c.Number;
        }
    }
    // Taken exactly as given, a written number is no plain one.
    EXPECT_EQ(Details("400-810-8888", WHEREABOUTS_DETAILS_RAW).kind, WHEREABOUTS_KIND_NONE);
    EXPECT_STREQ(WhereaboutsKindName(WHEREABOUTS_KIND_SHARED_COST), "shared_cost");
    // A value outside the kinds still gets a name that can be printed.
    EXPECT_STREQ(WhereaboutsKindName(99), "none");
    EXPECT_STREQ(WhereaboutsCostName(WHEREABOUTS_COST_STANDARD_RATE), "standard_rate");
    EXPECT_STREQ(WhereaboutsCostName(WHEREABOUTS_COST_UNKNOWN), "");
}

// Whole objects are compared, so the order of the fields and the absence of those that do not
// apply are checked as well as the values.
TEST(DetailsExtras, JsonCarriesWhatIsAskedFor) {
    EXPECT_EQ(Json("13812345678", English | TimeZones),
              "{\"number\":\"13812345678\",\"result\":0,\"answer\":\"广东省" + Sep +
                  "深圳市\",\"kind\":\"mobile\",\"province\":\"广东省\",\"cities\":[\"深圳市\"],"
                  "\"carrier\":\"中国移动\",\"card_type\":\"全球通\",\"answer_en\":\"Guangdong, Shenzhen\","
                  "\"province_en\":\"Guangdong\",\"cities_en\":[\"Shenzhen\"],\"carrier_en\":\"China Mobile\","
                  "\"time_zones\":[\"Asia/Shanghai\"],\"complete\":true}");
    // countries_en keeps an empty string for the second country, so both arrays stay the same
    // length.
    EXPECT_EQ(Json("+12125551234", English),
              "{\"number\":\"+12125551234\",\"result\":0,\"answer\":\"美国" + Sep +
                  "加拿大\",\"kind\":\"international\",\"countries\":[\"美国\",\"加拿大\"],"
                  "\"answer_en\":\"United States, 加拿大\",\"countries_en\":[\"United States\",\"\"],\"complete\":null}");
    // Names that JSON must escape, in English too.
    EXPECT_NE(Json("13912345678", English).find("\"province_en\":\"A\\\"B\""), std::string::npos)
        << Json("13912345678", English);
    EXPECT_EQ(Json("95588", TimeZones),
              "{\"number\":\"95588\",\"result\":2,\"answer\":\"\",\"kind\":\"short\",\"cost\":\"standard_rate\","
              "\"time_zones\":[\"Asia/Shanghai\"],\"complete\":null}");
    // Nothing asked: the object of a data set without the tables.
    EXPECT_EQ(Json("4008108888", 0),
              "{\"number\":\"4008108888\",\"result\":2,\"answer\":\"\",\"kind\":\"shared_cost\",\"complete\":null}");
    // Both extras are asked for, yet without an answer no English field appears, while time_zones
    // stays as an empty array.
    EXPECT_EQ(Json("12345", English | TimeZones),
              "{\"number\":\"12345\",\"result\":2,\"answer\":\"\",\"kind\":\"none\",\"time_zones\":[],\"complete\":null}");
}

TEST(DetailsExtras, TheBatchAnswersAsOneCallPerNumber) {
    // The empty number in the middle must still get a record of its own, or the later records
    // would be matched to the wrong numbers.
    const std::vector<std::string> numbers = {"13812345678", "95588", "075712345678", "", "+12125551234", "110"};
    std::string text;
    for (const auto& n : numbers) text += n + "\n";
    // Newlines separate the numbers, so the last one ends with the text: six numbers, five
    // newlines.
    text.pop_back();
    for (unsigned flags : {English, WHEREABOUTS_DETAILS_BATCH_JSON | English | TimeZones}) {
        std::vector<char> out(1 << 16);
        std::vector<std::size_t> ends(numbers.size());
        std::size_t consumed = 0;
        ASSERT_EQ(WhereaboutsLookUpBatch(text.data(), text.size(), numbers.size(), flags, out.data(), out.size(),
                                         ends.data(), &consumed),
                  numbers.size());
        // Records lie end to end in the buffer and ends[i] is the offset just past record i, so
        // each one starts where the one before it ended.
        std::size_t start = 0;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const std::string record(out.data() + start, ends[i] - start);
            start = ends[i];
            if ((flags & WHEREABOUTS_DETAILS_BATCH_JSON) == 0) {
                EXPECT_EQ(record, Answer(numbers[i], English)) << numbers[i];
            } else {
                const WhereaboutsDetails d = Details(numbers[i], English | TimeZones);
                char json[WHEREABOUTS_DETAILS_JSON_BYTES];
                std::size_t n = 0;
                // The number is passed as empty because the records of the batch are expected to
                // match an object rendered without it. Each JSON record also ends with a newline,
                // which the plain answers do not have.
                WhereaboutsRenderJson("", 0, &d, json, sizeof json, &n);
                EXPECT_EQ(record, std::string(json, n) + "\n") << numbers[i];
            }
        }
    }
}

TEST(DetailsExtras, TheJsonOfAnyDetailsFitsItsBuffer) {
    // Every field at its longest, of characters that JSON escapes.
    WhereaboutsDetails d;
    // This fills the numeric members with 0x22 bytes too: a four-byte count would read 572662306
    // and lead far past its array. The result, counts, kind and filled flags must therefore be set
    // afterwards.
    std::memset(&d, '"', sizeof d);
    // Puts the terminator in the last byte, so a field of room bytes holds room - 1 quotes, its
    // longest text.
    auto end = [](char* field, std::size_t room) { field[room - 1] = 0; };
    end(d.answer, sizeof d.answer);
    end(d.answer_en, sizeof d.answer_en);
    // The loop sees plain pointers, where sizeof would give the size of a pointer, so the room is
    // named. The loops below bind references to whole arrays and can use sizeof.
    for (char* field : {d.province, d.carrier, d.card_type, d.province_en, d.carrier_en})
        end(field, WHEREABOUTS_DETAILS_NAME_BYTES);
    for (auto& f : d.cities) end(f, sizeof f);
    for (auto& f : d.cities_en) end(f, sizeof f);
    for (auto& f : d.countries) end(f, sizeof f);
    for (auto& f : d.countries_en) end(f, sizeof f);
    for (auto& f : d.time_zones) end(f, sizeof f);
    d.result = WHEREABOUTS_ANSWERED;
    d.city_count = WHEREABOUTS_DETAILS_MAX_CITIES;
    d.country_count = WHEREABOUTS_DETAILS_MAX_COUNTRIES;
    d.time_zone_count = WHEREABOUTS_DETAILS_MAX_TIME_ZONES;
    d.filled = English | TimeZones;
    const std::string number(WHEREABOUTS_DETAILS_MAX_NUMBER_BYTES, '\x01');
    // A number in the country has province and cities in its object, an international one has
    // countries, so the longest object of each form is rendered.
    for (int kind : {WHEREABOUTS_KIND_LANDLINE, WHEREABOUTS_KIND_INTERNATIONAL}) {
        d.kind = kind;
        static char json[WHEREABOUTS_DETAILS_JSON_BYTES];
        std::size_t needed = 0;
        EXPECT_EQ(WhereaboutsRenderJson(number.data(), number.size(), &d, json, sizeof json, &needed),
                  WHEREABOUTS_ANSWERED);
        // Strictly less, so that a byte of the buffer is left over for a terminator.
        EXPECT_LT(needed, sizeof json) << kind;
    }
}

}  // namespace
