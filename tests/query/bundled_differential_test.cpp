// GetWhereabouts against the bench's bare baselines on the whole bundled
// data set: every key of every handset table (present or not), every area
// code with each next digit, every calling code with each next digit. The
// baselines are checked, straightforward searches over the same loaded
// tables, so any answer the query path changes shows up here. The query
// path must not allocate either: every allocation of this program is
// counted, and none may fall inside a query.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bare_answers.h"
#include "data_set_region.h"
#include "number_text.h"
#include "support/utf_text.h"
#include "whereabouts.h"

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

class BundledDifferential : public ::testing::Test {
protected:
    DataSetRegion Region{WHEREABOUTS_BUNDLED_DATA_DIR};
    BareTables Tables;
    int Answered = 0;
    int Differences = 0;
    std::u16string Scratch;

    void SetUp() override {
        ASSERT_TRUE(Region.Loaded()) << "the bundled data set at " WHEREABOUTS_BUNDLED_DATA_DIR " did not load";
        Tables = TakeTables();
        // The count sees this program's allocations.
        const long before = Allocations.load();
        Scratch.assign(200, u'x');
        ASSERT_GT(Allocations.load(), before);
    }

    template <typename Bare>
    void Compare(const std::u16string& number, Bare bare) {
        char16_t library[WHEREABOUTS_ANSWER_UNITS], expected[WHEREABOUTS_ANSWER_UNITS];
        const long before = Allocations.load();
        const int result = GetWhereabouts(number.c_str(), library);
        if (Allocations.load() != before && ++Differences <= 10)
            ADD_FAILURE() << testing::Utf8(number) << ": the query allocated";
        const int expectedResult = bare(Tables, number.c_str(), expected);
        Answered += result == WHEREABOUTS_ANSWERED;
        if (result != expectedResult || std::u16string(library) != std::u16string(expected)) {
            if (++Differences <= 10)
                ADD_FAILURE() << testing::Utf8(number) << ": " << result << " \"" << testing::Utf8(library)
                              << "\", baseline " << expectedResult << " \"" << testing::Utf8(expected) << '"';
        }
    }
};

TEST_F(BundledDifferential, EveryKeyOfEveryHandSetTable) {
    int tables = 0;
    for (int prefix = 13; prefix <= 19; ++prefix) {
        tables += Tables.HandSets[prefix].Count > 0;
        for (int key = 0; key < 100000; ++key) Compare(Decimal(prefix) + Digits(key, 5) + u"6789", BareMobile);
    }
    EXPECT_GE(tables, 5);
    EXPECT_GT(Answered, 100000);
    EXPECT_EQ(Differences, 0);
}

TEST_F(BundledDifferential, EveryAreaCodeWithEachNextDigit) {
    ASSERT_GT(Tables.CityCodeCount, 300);
    for (std::int32_t i = 0; i < Tables.CityCodeCount; ++i) {
        const std::u16string code = u"0" + Decimal(Tables.CityCodes[i].AreaCode);
        Compare(code, BareLandline);
        for (int digit = 0; digit <= 9; ++digit) Compare(code + Digits(digit, 1) + u"234567", BareLandline);
    }
    EXPECT_GT(Answered, 11 * 300);
    EXPECT_EQ(Differences, 0);
}

TEST_F(BundledDifferential, EveryCallingCodeWithEachNextDigit) {
    ASSERT_GT(Tables.CountryCodeCount, 200);
    // Numbers that begin with a home prefix (+86, 0086, 00186) are national
    // ones, which the international baseline does not take.
    auto national = [](const std::u16string& number) {
        return number.rfind(u"+86", 0) == 0 || number.rfind(u"0086", 0) == 0 || number.rfind(u"00186", 0) == 0;
    };
    for (std::int32_t i = 0; i < Tables.CountryCodeCount; ++i) {
        const std::uint32_t calling = Tables.CountryCodes[i].CallingCode;
        if (i > 0 && Tables.CountryCodes[i - 1].CallingCode == calling) continue;
        for (const char16_t* start : {u"+", u"00"}) {
            const std::u16string code = start + Decimal(calling);
            std::vector<std::u16string> numbers{code};
            for (int digit = 0; digit <= 9; ++digit) numbers.push_back(code + Digits(digit, 1) + u"1234567");
            for (const auto& number : numbers)
                if (!national(number)) Compare(number, BareInternational);
        }
    }
    EXPECT_GT(Answered, 2 * 10 * 200);
    EXPECT_EQ(Differences, 0);
}

}  // namespace
}  // namespace whereabouts::bench
