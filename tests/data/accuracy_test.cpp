// The bundled data set against its source: the answer of the whereabouts
// command for every mobile block, every area code and an example number of
// every region, compared with libphonenumber's offline geocoder.
#include <gtest/gtest.h>

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstdio>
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

const std::string AnswerSeparator = "\xEF\xBC\x8C";   // U+FF0C
const std::string GeocoderSeparator = "、";

// One number asked of both the command and the geocoder.
struct Lookup {
    std::string Kind;       // mobile, area or region
    std::string Key;        // block, area code or region code
    std::string Number;     // as given to the command
    std::string Geocoder;   // the geocoder's description, shortenings applied
};

class AccuracyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(Data.Read(WHEREABOUTS_DATA_SOURCE)) << "cannot read " << WHEREABOUTS_DATA_SOURCE;
        const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
        const icu::Locale chinese("zh");

        for (int block : Data.MobileBlocks) {
            const std::string number = std::to_string(block) + "0000";
            PhoneNumber parsed;
            util.Parse(number, "CN", &parsed);
            Mobile.push_back({"mobile", std::to_string(block), number,
                              Geocoded(Geocoder->GetDescriptionForNumber(parsed, chinese))});
        }

        // An area code is asked with the first subscriber number that makes
        // a valid number of it.
        for (const std::string& code : Data.AreaCodes) {
            Lookup lookup{"area", code, "", ""};
            for (const char* subscriber : {"23456789", "2345678", "62345678", "6234567", "12345678"}) {
                PhoneNumber parsed;
                if (util.Parse(code + subscriber, "CN", &parsed) != PhoneNumberUtil::NO_PARSING_ERROR ||
                    !util.IsValidNumber(parsed)) {
                    continue;
                }
                lookup.Number = code + subscriber;
                lookup.Geocoder = Geocoded(Geocoder->GetDescriptionForNumber(parsed, chinese));
                break;
            }
            Area.push_back(lookup);
        }

        // Every region's example number, as a user in China dials it. China's
        // own numbers lose "+86" and are national numbers to the library.
        std::set<std::string> regions;
        util.GetSupportedRegions(&regions);
        for (const std::string& region : regions) {
            PhoneNumber example;
            if (region == "CN" || !util.GetExampleNumber(region, &example)) {
                SkippedRegions.push_back(region);
                continue;
            }
            const std::string description = Geocoder->GetDescriptionForNumber(example, chinese, "CN");
            if (description.empty()) {
                SkippedRegions.push_back(region);
                continue;
            }
            std::string national;
            util.GetNationalSignificantNumber(example, &national);
            Regions.push_back({"region", region,
                               "+" + std::to_string(example.country_code()) + national,
                               Geocoded(description)});
            RegionCodes[region] = std::to_string(example.country_code());
        }

        std::string input;
        for (const auto* lookups : {&Mobile, &Area, &Regions}) {
            for (const Lookup& l : *lookups) {
                if (!l.Number.empty()) input += l.Number + "\n";
            }
        }
        const CommandRun run = RunCommand(WHEREABOUTS_COMMAND, {}, input);
        ASSERT_GE(run.Status, 0) << run.Err;
        std::istringstream out(run.Out);
        std::string line;
        while (std::getline(out, line)) {
            const size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << line;
            Answers[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }

    // The description as the data set stores it: long names shortened.
    static std::string Geocoded(std::string description) {
        for (const auto& [longName, shortName] : Data.Shortenings) {
            for (size_t at = description.find(longName); at != std::string::npos;
                 at = description.find(longName, at + shortName.size())) {
                description.replace(at, longName.size(), shortName);
            }
        }
        return description;
    }

    static std::string AnswerOf(const std::string& number) {
        auto found = Answers.find(number);
        return found == Answers.end() ? std::string() : found->second;
    }

    // Compares answers and descriptions with their separators removed, or,
    // for the example of a region whose calling code other regions share,
    // looks for the geocoder's country among the answer's countries. A
    // difference passes only when known-differences.tsv lists it exactly;
    // a listed difference of this kind that is no longer seen fails.
    static void Compare(const std::vector<Lookup>& lookups, const char* what) {
        int equal = 0, documented = 0;
        std::vector<std::string> faults;
        std::set<std::string> seen;
        for (const Lookup& l : lookups) {
            if (l.Number.empty()) {
                faults.push_back(l.Key + ": the geocoder has no valid number for it");
                continue;
            }
            const std::string answer = AnswerOf(l.Number);
            bool same;
            if (l.Kind == "region" && Data.CallingCodes[RegionCodes[l.Key]].size() > 1) {
                std::vector<std::string> countries;
                size_t start = 0;
                for (size_t at; (at = answer.find(AnswerSeparator, start)) != std::string::npos;
                     start = at + AnswerSeparator.size()) {
                    countries.push_back(answer.substr(start, at - start));
                }
                countries.push_back(answer.substr(start));
                same = std::find(countries.begin(), countries.end(), l.Geocoder) != countries.end();
            } else {
                same = Without(answer, AnswerSeparator) == Without(l.Geocoder, GeocoderSeparator);
            }
            if (same) {
                ++equal;
                continue;
            }
            const std::string geocoder = Without(l.Geocoder, GeocoderSeparator);
            const std::string ours = Without(answer, AnswerSeparator);
            auto listed = Data.Differences.find({l.Kind, l.Key});
            if (listed != Data.Differences.end() && listed->second == std::make_pair(geocoder, ours)) {
                ++documented;
                seen.insert(l.Key);
                continue;
            }
            faults.push_back(l.Key + " (" + l.Number + "): answer \"" + answer + "\", geocoder \"" +
                             l.Geocoder + "\"");
        }
        for (const auto& [key, texts] : Data.Differences) {
            if (key.first == lookups.front().Kind && !seen.count(key.second)) {
                faults.push_back(key.second + ": listed in known-differences.tsv but not seen");
            }
        }
        std::printf("%s: %zu compared, %d equal, %d documented differences, %zu faults\n", what,
                    lookups.size(), equal, documented, faults.size());
        for (size_t i = 0; i < faults.size() && i < 30; ++i) ADD_FAILURE() << faults[i];
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults";
    }

    static inline BundledData Data;
    static inline PhoneNumberOfflineGeocoder* Geocoder = new PhoneNumberOfflineGeocoder;
    static inline std::vector<Lookup> Mobile, Area, Regions;
    static inline std::vector<std::string> SkippedRegions;
    static inline std::map<std::string, std::string> RegionCodes;   // region -> calling code
    static inline std::map<std::string, std::string> Answers;       // number -> answer
};

TEST_F(AccuracyTest, EveryMobileBlockAnswersAsTheGeocoder) {
    ASSERT_FALSE(Mobile.empty());
    Compare(Mobile, "mobile blocks");
}

TEST_F(AccuracyTest, EveryAreaCodeAnswersAsTheGeocoder) {
    ASSERT_FALSE(Area.empty());
    Compare(Area, "area codes");
}

TEST_F(AccuracyTest, EveryRegionsExampleNumberNamesItsCountry) {
    ASSERT_FALSE(Regions.empty());
    std::string skipped;
    for (const std::string& r : SkippedRegions) skipped += " " + r;
    std::printf("regions skipped (China's own numbers, or no valid example):%s\n", skipped.c_str());
    for (const auto& [region, code] : RegionCodes) {
        EXPECT_TRUE(Data.CallingCodes.count(code)) << region << ": calling code " << code << " not in the data";
    }
    Compare(Regions, "region examples");
}

}  // namespace
}  // namespace whereabouts::testing
