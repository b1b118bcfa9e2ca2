// The answer index against the searches, on every key of a data set: the
// bundled one and the largest the format allows. Each number gets the same
// result and text from GetWhereabouts (the index), from the same query with
// the index put aside (the searches and the composition it was built from)
// and from the bench's bare search (straightforward code over the same
// tables). Numbers: every five-digit key of every handset prefix a number
// can have, every area-code key with each next digit, every calling code
// with each next digit, every short calling-code key, the home prefixes,
// and random texts of the units that classification looks at. The details
// library's answer to a plain number is held to the answer of its cleaned
// form by the searches. No query may allocate: every allocation of this
// program is counted, and none may fall inside one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bare_answers.h"
#include "data_set_region.h"
#include "details/clean_number.h"
#include "details/details_json.h"
#include "details/number_details.h"
#include "largest_data_set.h"
#include "number_text.h"
#include "platform/utf8_text.h"
#include "query/answer_number.h"
#include "query/query_object.h"
#include "support/utf_text.h"
#include "whereabouts.h"
#include "whereabouts_details.h"

namespace {
std::atomic<long> Allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Every form the library uses, so that no memory of a sanitizer's own new
// reaches the replaced delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++Allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// GCC takes malloc'ed memory given back by a replaced delete for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace whereabouts::bench {
namespace {

namespace fs = std::filesystem;

// The data set of a test: the bundled one, or the largest written into a
// folder of this process.
std::string FolderOf(const std::string& name) {
    if (name == "bundled") return WHEREABOUTS_BUNDLED_DATA_DIR;
    static const fs::path largest = [] {
        const fs::path folder = fs::temp_directory_path() / ("whereabouts-largest-" + std::to_string(::getpid()));
        WriteLargestDataSet(folder);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("whereabouts-largest-" + std::to_string(::getpid())), ignored);
        });
        return folder;
    }();
    return largest.string() + "/";
}

class AnswerIndexDifferential : public ::testing::TestWithParam<const char*> {
protected:
    DataSetRegion Region{FolderOf(GetParam())};
    BareTables Tables;
    int Answered = 0;
    int Differences = 0;

    void SetUp() override {
        ASSERT_TRUE(Region.Loaded()) << "the data set did not load";
        ASSERT_NE(QueryWhereabouts.Answers.Landline, nullptr) << "the region has no answer index";
        ASSERT_NE(QueryWhereabouts.Answers.Answers[EnglishAnswers], nullptr) << "the index has no English answers";
        Tables = TakeTables();
        // The count sees this program's allocations.
        const long before = Allocations.load();
        std::string scratch(200, 'x');
        ASSERT_GT(Allocations.load(), before);
    }

    // What the searches give: the same call with the index put aside.
    template <typename Call>
    static auto Searched(Call call) {
        const AnswerIndexView index = QueryWhereabouts.Answers;
        QueryWhereabouts.Answers = AnswerIndexView{};
        const auto result = call();
        QueryWhereabouts.Answers = index;
        return result;
    }
    static int Searched(const char16_t* number, char16_t* answer) {
        return Searched([&] { return AnswerNumber(number, answer); });
    }

    // The details of a number as text, field by field.
    static std::string Shown(const WhereaboutsDetails& d) {
        std::string text = std::to_string(d.result) + " " + std::to_string(d.kind) + " " + d.answer + "|" + d.province;
        for (int i = 0; i < d.city_count; ++i) text += std::string("|c:") + d.cities[i];
        for (int i = 0; i < d.country_count; ++i) text += std::string("|n:") + d.countries[i];
        text += std::string("|") + d.carrier + "|" + d.card_type + "|cost " + std::to_string(d.cost) + " complete " +
                std::to_string(d.complete) + " filled " + std::to_string(d.filled);
        text += std::string("|") + d.answer_en + "|" + d.province_en;
        for (int i = 0; i < d.city_count; ++i) text += std::string("|c:") + d.cities_en[i];
        for (int i = 0; i < d.country_count; ++i) text += std::string("|n:") + d.countries_en[i];
        text += std::string("|") + d.carrier_en;
        for (int i = 0; i < d.time_zone_count; ++i) text += std::string("|z:") + d.time_zones[i];
        return text;
    }

    // The parts a lookup is asked for: none, and all there are.
    static constexpr unsigned PartsAsked[] = {0u, WHEREABOUTS_DETAILS_ENGLISH | WHEREABOUTS_DETAILS_TIME_ZONES};

    void Fail(const std::u16string& number, const std::string& what) {
        if (++Differences <= 10) ADD_FAILURE() << testing::Utf8(number) << ": " << what;
    }

    // The index against the searches, and against bare when given.
    template <typename Bare>
    void Compare(const std::u16string& number, Bare bare) {
        char16_t indexed[WHEREABOUTS_ANSWER_UNITS], searched[WHEREABOUTS_ANSWER_UNITS];
        const long before = Allocations.load();
        const int result = GetWhereabouts(number.c_str(), indexed);
        if (Allocations.load() != before) Fail(number, "the query allocated");
        const int expected = Searched(number.c_str(), searched);
        Answered += result == WHEREABOUTS_ANSWERED;
        if (result != expected || std::u16string(indexed) != searched)
            Fail(number, std::to_string(result) + " \"" + testing::Utf8(indexed) + "\", searched " +
                             std::to_string(expected) + " \"" + testing::Utf8(searched) + '"');
        // The answer in English, the same way.
        char16_t english[WHEREABOUTS_ANSWER_UNITS], searchedEnglish[WHEREABOUTS_ANSWER_UNITS];
        const int inEnglish = AnswerNumberInEnglish(number.c_str(), english);
        const int expectedEnglish = Searched([&] { return AnswerNumberInEnglish(number.c_str(), searchedEnglish); });
        if (inEnglish != expectedEnglish || std::u16string(english) != searchedEnglish)
            Fail(number, "in English " + std::to_string(inEnglish) + " \"" + testing::Utf8(english) +
                             "\", searched " + std::to_string(expectedEnglish) + " \"" + testing::Utf8(searchedEnglish) +
                             '"');
        // The details library's parts of the answer, the same way.
        for (unsigned parts : PartsAsked) {
            WhereaboutsDetails fromIndex, fromSearch;
            details::DescribeNumber(number.c_str(), parts, &fromIndex);
            Searched([&] { return details::DescribeNumber(number.c_str(), parts, &fromSearch); });
            if (Shown(fromIndex) != Shown(fromSearch))
                Fail(number, "details " + Shown(fromIndex) + ", searched " + Shown(fromSearch));
        }
        if constexpr (!std::is_same_v<Bare, std::nullptr_t>) {
            char16_t straight[WHEREABOUTS_ANSWER_UNITS];
            const int b = bare(Tables, number.c_str(), straight);
            if (result != b || std::u16string(indexed) != straight)
                Fail(number, "bare " + std::to_string(b) + " \"" + testing::Utf8(straight) + '"');
        }
    }

    static std::u16string Join(std::initializer_list<std::u16string_view> parts) {
        std::u16string text;
        for (auto part : parts) text.append(part);
        return text;
    }
};

TEST_P(AnswerIndexDifferential, EveryKeyOfEveryHandSetPrefix) {
    for (int prefix = 10; prefix <= 19; ++prefix)
        for (int key = 0; key < 100000; ++key) Compare(Join({Decimal(prefix), Digits(key, 5), u"6789"}), BareMobile);
    // With the trunk 0, and cut short.
    for (int key = 0; key < 100000; key += 7) {
        Compare(Join({u"013", Digits(key, 5), u"678"}), nullptr);
        Compare(Join({u"15", Digits(key, 5)}).substr(0, 2 + key % 6), nullptr);
    }
    EXPECT_GT(Answered, 100000);
    EXPECT_EQ(Differences, 0);
}

TEST_P(AnswerIndexDifferential, EveryAreaCodeKeyWithEachNextDigit) {
    for (int code = 1; code < 10000; ++code) {
        const std::u16string number = Join({u"0", Decimal(code)});
        Compare(number, nullptr);
        for (int digit = 0; digit <= 9; ++digit) Compare(Join({number, Digits(digit, 1), u"234567"}), nullptr);
    }
    // Numbers of every area code of the table, as the bare search takes them
    // (01x is a mobile number, 086 a home prefix; keys that begin with 1 or
    // 2 are cut to two digits).
    for (std::int32_t i = 0; i < Tables.CityCodeCount; ++i) {
        const int code = Tables.CityCodes[i].AreaCode;
        if (code < 10 || code > 9999 || (code >= 11 && code <= 19) || (code >= 100 && code < 300) ||
            (code >= 1000 && code < 3000) || Decimal(code).rfind(u"86", 0) == 0)
            continue;
        Compare(Join({u"0", Decimal(code), u"1234567"}), BareLandline);
    }
    EXPECT_GT(Answered, 3000);
    EXPECT_EQ(Differences, 0);
}

TEST_P(AnswerIndexDifferential, EveryCallingCodeWithEachNextDigit) {
    // Every key of up to three digits, after both international prefixes.
    for (int key = 0; key < 1000; ++key)
        for (const char16_t* start : {u"+", u"00"}) Compare(Join({start, Decimal(key), u"9"}), nullptr);
    for (std::int32_t i = 0; i < Tables.CountryCodeCount; ++i) {
        const std::uint32_t calling = Tables.CountryCodes[i].CallingCode;
        if (i > 0 && Tables.CountryCodes[i - 1].CallingCode == calling) continue;
        const std::u16string code = Join({u"+", Decimal(calling)});
        Compare(code, nullptr);
        for (int digit = 0; digit <= 9; ++digit) {
            Compare(Join({code, Digits(digit, 1), u"1234567"}), nullptr);
            Compare(Join({code, Digits(digit, 1)}), nullptr);
        }
        // The bare search takes no number that begins with a home prefix.
        if (code.rfind(u"+86", 0) != 0) Compare(Join({code, u"1234567"}).substr(0, 7), BareInternational);
    }
    EXPECT_GT(Answered, 2000);
    EXPECT_EQ(Differences, 0);
}

// Texts of the units that classification looks at, each after every home
// prefix and none: the index must read them as the searches do.
TEST_P(AnswerIndexDifferential, RandomTexts) {
    const char16_t units[] = u"0123456789+0101868+ x\uFF11";
    std::mt19937 random(20270202);
    for (int n = 0; n < 200000; ++n) {
        std::u16string text;
        const int length = static_cast<int>(random() % 16);
        for (int i = 0; i < length; ++i) text += units[random() % (std::size(units) - 1)];
        for (const char16_t* prefix : {u"", u"86", u"+86", u"086", u"0086", u"00186"})
            Compare(Join({prefix, text}), nullptr);
    }
    EXPECT_EQ(Differences, 0);
}

// WhereaboutsGetAnswer on plain numbers (digits, perhaps after "+"),
// cleaned and raw, against the searches' answer to the text the clean-up
// gives.
TEST_P(AnswerIndexDifferential, DetailsAnswersOfPlainNumbers) {
    std::mt19937 random(20270203);
    const char units[] = "0123456789+0186";
    for (int n = 0; n < 200000; ++n) {
        std::string number;
        const int length = static_cast<int>(random() % 18);
        for (int i = 0; i < length; ++i) {
            const char c = units[random() % (sizeof units - 1)];
            if (c != '+' || i == 0) number += c;
        }
        const std::u16string wide = testing::Utf16(number);
        for (unsigned flags : {0u, unsigned{WHEREABOUTS_DETAILS_RAW}, unsigned{WHEREABOUTS_DETAILS_ENGLISH},
                               unsigned{WHEREABOUTS_DETAILS_RAW | WHEREABOUTS_DETAILS_ENGLISH}}) {
            char answer[WHEREABOUTS_DETAILS_ANSWER_BYTES];
            std::size_t written = 0;
            const long before = Allocations.load();
            const int result = WhereaboutsGetAnswer(number.data(), number.size(), flags, answer, sizeof answer, &written);
            if (Allocations.load() != before) Fail(wide, "WhereaboutsGetAnswer allocated");
            std::vector<char16_t> room(wide.size() + 2);
            const char16_t* looked = (flags & WHEREABOUTS_DETAILS_RAW) == 0
                                         ? details::CleanNumber(wide.c_str(), wide.size(), room.data())
                                         : wide.c_str();
            char16_t searched[WHEREABOUTS_ANSWER_UNITS];
            const int expected = (flags & WHEREABOUTS_DETAILS_ENGLISH) != 0
                                     ? Searched([&] { return AnswerNumberInEnglish(looked, searched); })
                                     : Searched(looked, searched);
            const std::string text = testing::Utf8(searched);
            if (result != expected || text != answer || written != text.size())
                Fail(wide, "WhereaboutsGetAnswer " + std::to_string(result) + " \"" + answer + "\", searched " +
                               std::to_string(expected) + " \"" + text + '"');
        }
    }
    EXPECT_EQ(Differences, 0);
}

// The JSON records of a batch of plain and written numbers, many of them of
// one block, in calls whose room runs out now and then, and in calls of
// thousands of numbers each, whose records repeat many times over: each is
// the record of the searches' details of the number's cleaned form.
TEST_P(AnswerIndexDifferential, BatchRecordsOfNumbers) {
    std::mt19937 random(20270204);
    std::vector<std::string> numbers;
    for (int n = 0; n < 20000; ++n) {
        std::string number;
        switch (random() % 4) {
            case 0: number = "1" + std::to_string(3 + random() % 7) + std::to_string(10000 + random() % 300) + "1234"; break;
            case 1: number = std::to_string(random() % 100000000000ull); break;
            case 2: number = "+86 " + std::to_string(random() % 10000) + " 1234567"; break;
            default: number = "00" + std::to_string(random() % 10000000); break;
        }
        numbers.push_back(number);
    }
    std::string text;
    for (const std::string& number : numbers) text += number + "\n";
    for (const std::size_t outBytes : {std::size_t{4096}, std::size_t{1} << 22}) {
        for (unsigned parts : {0u, unsigned{WHEREABOUTS_DETAILS_ENGLISH}, PartsAsked[1]}) {
            std::vector<char> out(outBytes);
            std::vector<std::size_t> ends(numbers.size());
            std::size_t first = 0, at = 0;
            while (first < numbers.size()) {
                std::size_t consumed = 0;
                const std::size_t done =
                    WhereaboutsLookUpBatch(text.data() + at, text.size() - at, numbers.size() - first,
                                           WHEREABOUTS_DETAILS_BATCH_JSON | parts, out.data(), out.size(), ends.data(),
                                           &consumed);
                ASSERT_GT(done, 0u);
                for (std::size_t i = 0; i < done; ++i) {
                    const std::string record(out.data() + (i == 0 ? 0 : ends[i - 1]), out.data() + ends[i]);
                    const std::u16string wide = testing::Utf16(numbers[first + i]);
                    std::vector<char16_t> room(wide.size() + 2);
                    const char16_t* clean = details::CleanNumber(wide.c_str(), wide.size(), room.data());
                    WhereaboutsDetails d;
                    Searched([&] { return details::DescribeNumber(clean, parts, &d); });
                    std::vector<char> json(WHEREABOUTS_DETAILS_JSON_BYTES);
                    details::BoundedText expected(json.data(), json.size());
                    details::RenderJson(expected, "", 0, d);
                    expected.Append('\n');
                    if (record != std::string(json.data(), expected.Size())) Fail(wide, "batch record " + record);
                }
                first += done;
                at += consumed;
            }
        }
    }
    EXPECT_EQ(Differences, 0);
}

INSTANTIATE_TEST_SUITE_P(DataSets, AnswerIndexDifferential, ::testing::Values("bundled", "largest"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace whereabouts::bench
