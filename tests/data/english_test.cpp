// The English answers of the bundled data set: over every mobile block,
// every area code and every calling code they name the same records as the
// Chinese ones, part for part; and they say what libphonenumber's English
// geocoding says, but for the differences known-differences.tsv lists.
#include <gtest/gtest.h>

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bundled_data.h"
#include "run_command.h"

namespace whereabouts::testing {
namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

const std::string ChineseSeparator = "\xEF\xBC\x8C";  // U+FF0C
const std::string EnglishSeparator = ", ";

// Empty text gives no parts rather than one empty part, which Expected relies on to tell that a
// line has no countries. Otherwise n separators give n + 1 parts, empty ones included.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The separator goes in only once there is text, so empty parts at the front leave no trace: {"",
// "A"} gives "A".
std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const auto& p : parts) text += (text.empty() ? "" : separator) + p;
    return text;
}

// The command's --details columns of a line: number, answer, kind,
// province, cities, countries, carrier, card type.
using Columns = std::vector<std::string>;

// Runs the command once over the whole input and keys each output line by its first column, the
// number. If a number is printed twice, the later line stays.
std::map<std::string, Columns> DetailsOf(const std::string& input, std::vector<std::string> options) {
    options.push_back("--details");
    const CommandRun run = RunCommand(WHEREABOUTS_COMMAND, options, input);
    std::map<std::string, Columns> lines;
    std::istringstream out(run.Out);
    std::string line;
    while (std::getline(out, line)) {
        // An empty line splits into no columns at all; the padding below makes columns[0] and the
        // fixed indexes used by Expected valid for it too.
        Columns columns = Split(line, "\t");
        while (columns.size() < 8) columns.push_back("");
        lines[columns[0]] = columns;
    }
    return lines;
}

// The numbers and both sets of answers are static: they are built once for the suite, with one run
// of the command per language, and the tests only read them.
class EnglishTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(Data.Read(WHEREABOUTS_DATA_SOURCE)) << "cannot read " << WHEREABOUTS_DATA_SOURCE;
        std::string input;
        for (int block : Data.MobileBlocks) {
            // Block 1300000 becomes the number 13000000000; the geocoder test gets the block back
            // from its first seven digits.
            Blocks.push_back(std::to_string(block) + "0000");
            input += Blocks.back() + "\n";
        }
        // A subscriber number that makes a valid number of every code.
        for (const std::string& code : Data.AreaCodes) {
            const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
            // Candidates have eight or seven digits and different first digits, since what is
            // valid depends on the area code. The first one the library accepts is used.
            for (const char* subscriber : {"23456789", "2345678", "62345678", "6234567", "12345678"}) {
                PhoneNumber parsed;
                if (util.Parse(code + subscriber, "CN", &parsed) == PhoneNumberUtil::NO_PARSING_ERROR &&
                    util.IsValidNumber(parsed)) {
                    Areas.push_back(code + subscriber);
                    // One number per code at most: the geocoder test pairs Areas[i] with
                    // AreaCodes[i], so the two lists must stay in step.
                    break;
                }
            }
            input += Areas.back() + "\n";
        }
        // "+" and the code alone: no longer code begins with it. China's
        // own, +86, is a national number to the library.
        for (const auto& [code, countries] : Data.CallingCodes) {
            // Looks at the first two characters only, so longer codes that begin with 86 are left
            // out as well and Calling can be shorter than CallingCodes.
            if (code.compare(0, 2, "86") == 0) continue;
            Calling.push_back("+" + code);
            input += Calling.back() + "\n";
        }
        // Both runs get the same input, so their lines can be matched by number.
        Chinese = DetailsOf(input, {});
        English = DetailsOf(input, {"--lang", "en"});
    }

    // A name that is not listed, or is listed without an English form, stays as it is in Chinese.
    static std::string EnglishOf(const std::map<std::string, std::string>& names, const std::string& name) {
        auto found = names.find(name);
        return found != names.end() && !found->second.empty() ? found->second : name;
    }

    // The Chinese line's parts, each as english.tsv names it in English.
    static Columns Expected(const Columns& zh) {
        // Starting from a copy keeps number, kind and card type as they are, so the comparison
        // also requires these to be equal in both languages.
        Columns en = zh;
        const std::string& province = zh[3];
        std::vector<std::string> cities, countries;
        for (const auto& city : Split(zh[4], ChineseSeparator)) {
            // The key holds the Chinese province, so cities of the same name in two provinces can
            // have different English names.
            auto found = Data.EnglishCities.find({province, city});
            cities.push_back(found != Data.EnglishCities.end() && !found->second.empty() ? found->second : city);
        }
        for (const auto& country : Split(zh[5], ChineseSeparator))
            countries.push_back(EnglishOf(Data.EnglishCountries, country));
        en[3] = province.empty() ? "" : EnglishOf(Data.EnglishProvinces, province);
        en[4] = Join(cities, EnglishSeparator);
        en[5] = Join(countries, EnglishSeparator);
        en[6] = zh[6].empty() ? "" : EnglishOf(Data.EnglishCarriers, zh[6]);
        // The answer: the parts the Chinese answer shows, in its order.
        std::vector<std::string> parts;
        // Only the number of parts shown matters. Countries, if there are any, make up the whole
        // answer. One part with one city gives the city alone; three parts with two cities give
        // the province and then both cities; one part with no city gives the province.
        const std::vector<std::string> shown = Split(zh[1], ChineseSeparator);
        if (!shown.empty() && !countries.empty()) parts = countries;
        else if (!shown.empty() && shown.size() == cities.size()) parts = cities;  // the province named once
        else if (!shown.empty()) {
            parts.push_back(en[3]);
            parts.insert(parts.end(), cities.begin(), cities.end());
        }
        en[1] = Join(parts, EnglishSeparator);
        return en;
    }

    // Our English answer in the geocoder's form, "City1/City2, Province",
    // for a number of this country.
    static std::string AsGeocoderWrites(const Columns& en) {
        // With province P and cities A and B, our "P, A, B" becomes "A/B, P". An answer of a
        // single part with a single city is returned unchanged.
        const std::vector<std::string> cities = Split(en[4], EnglishSeparator);
        if (cities.size() == 1 && Split(en[1], EnglishSeparator).size() == 1) return en[1];
        return Join(cities, "/") + ", " + en[3];
    }

    static inline BundledData Data;
    // The full numbers as sent to the command, each list in the order of its source in Data.
    static inline std::vector<std::string> Blocks, Areas, Calling;
    static inline std::map<std::string, Columns> Chinese, English;
};

TEST_F(EnglishTest, EnglishAndChineseNameTheSameRecordsPartForPart) {
    std::size_t compared = 0, faults = 0;
    for (const auto* numbers : {&Blocks, &Areas, &Calling}) {
        for (const std::string& number : *numbers) {
            const auto zh = Chinese.find(number), en = English.find(number);
            // ASSERT leaves the test at once, so the iterators are not dereferenced below when a
            // line is absent.
            ASSERT_TRUE(zh != Chinese.end() && en != English.end()) << number;
            ASSERT_FALSE(zh->second[1].empty()) << number << " has no answer";
            ++compared;
            // Each mismatch is counted, but only the first 20 are printed.
            if (en->second != Expected(zh->second) && ++faults <= 20)
                ADD_FAILURE() << number << ": " << Join(en->second, " | ") << " — expected "
                              << Join(Expected(zh->second), " | ");
        }
    }
    std::printf("%zu numbers compared, %zu faults\n", compared, faults);
    EXPECT_EQ(faults, 0u);
    // Also fails when an area code yielded no valid number, as Areas is then shorter than
    // AreaCodes. Calling is measured against itself because of the codes left out above.
    EXPECT_EQ(compared, Data.MobileBlocks.size() + Data.AreaCodes.size() + Calling.size());
}

TEST_F(EnglishTest, EnglishIsWhatTheGeocoderSaysInEnglish) {
    PhoneNumberOfflineGeocoder geocoder;
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    const icu::Locale english("en");
    std::set<std::string> seen;
    std::size_t equal = 0, documented = 0;
    std::vector<std::string> faults;
    // Sorts a number into equal, documented or fault. A listed difference counts only if both the
    // geocoder's text and ours match the row, so a change on either side shows up as a fault.
    auto compare = [&](const std::string& kind, const std::string& key, const std::string& number) {
        PhoneNumber parsed;
        util.Parse(number, "CN", &parsed);
        const std::string geocoded = geocoder.GetDescriptionForNumber(parsed, english);
        const std::string ours = AsGeocoderWrites(English.at(number));
        if (geocoded == ours) {
            ++equal;
            return;
        }
        auto listed = Data.Differences.find({kind, key});
        if (listed != Data.Differences.end() && listed->second == std::make_pair(geocoded, ours)) {
            ++documented;
            seen.insert(key);
            return;
        }
        // Same order as the first four columns of known-differences.tsv.
        faults.push_back(kind + "\t" + key + "\t" + geocoded + "\t" + ours);
    };
    for (const std::string& number : Blocks) compare("mobile-en", number.substr(0, 7), number);
    for (std::size_t i = 0; i < Areas.size(); ++i) compare("area-en", Data.AreaCodes[i], Areas[i]);
    // The reverse check: a listed "-en" row that no number needed is a fault too, so the table
    // cannot keep outdated rows. The size test comes first because size() - 3 would wrap around
    // for a shorter kind.
    for (const auto& [key, texts] : Data.Differences)
        if (key.first.size() > 3 && key.first.compare(key.first.size() - 3, 3, "-en") == 0 && !seen.count(key.second))
            faults.push_back(key.first + "\t" + key.second + ": listed in known-differences.tsv but not seen");
    std::printf("%zu equal, %zu documented differences, %zu faults\n", equal, documented, faults.size());
    // Prints at most 80 faults; the expectation below gives the full count.
    for (std::size_t i = 0; i < faults.size() && i < 80; ++i) ADD_FAILURE() << faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults";
}

}  // namespace
}  // namespace whereabouts::testing
