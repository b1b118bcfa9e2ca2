// The exported function on a fixture region.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture_region.h"
#include "query/indexed_answer.h"
#include "whereabouts.h"
#include "support/utf_text.h"

namespace whereabouts {
namespace {

using testing::FixtureData;
using testing::FixtureProvince;
using testing::FixtureRegion;

// Fill value for answer buffers. No name in the fixture contains it, so a unit that still holds it
// counts as unwritten.
constexpr char16_t Untouched = u'\xAAAA';

// Country i of the 15 that share code 44; each name fills its 16-unit field.
std::u16string CountryOf44(int i) {
    // 7 units, one letter and 8 digits make 16. The letter tells the names apart: i = 0 gives A
    // and i = 14 gives O.
    return std::u16string(u"Country") + char16_t(u'A' + i) + u"23456789";
}

FixtureData ChinaData() {
    // A handset row is key, province index, city index: 81234 with 0 and 1 leads to 广东 and 深圳.
    // City rows put the code in place of the key.
    FixtureData data{
        .HandSetTables = {{13, {{81234, 0, 1}, {81235, 1, 0}}}},
        .CityCodes = {{10, 1, 0}, {755, 0, 1}, {757, 0, 2}},
        .CountryCodes = {{1, 0}, {1, 1}},
        .CountryNames = {u"美国", u"加拿大", u"中国香港"},
        .Provinces = {{u"广东", {u"广州", u"深圳", u"佛山"}}, {u"北京", {u"北京"}}},
    };
    // 15 countries share code 44: only 13 fit the answer.
    for (int i = 0; i < 15; ++i) {
        // The size is read before the name is added, so it is the index the name is about to take:
        // 3 on the first pass, after the three names above. Swapping the two lines would shift
        // each index one too far.
        data.CountryCodes.push_back({44, static_cast<std::uint32_t>(data.CountryNames.size())});
        data.CountryNames.push_back(CountryOf44(i));
    }
    // Added after the loop so the codes stay in ascending order: 1, 44, 852. It points back to
    // name 2, 中国香港.
    data.CountryCodes.push_back({852, 2});
    return data;
}

struct Query {
    int Result;
    std::vector<char16_t> Buffer;

    // Reads up to the first NUL. The fill holds none, so the call must have written one before
    // this is used.
    std::u16string Answer() const { return std::u16string(Buffer.data()); }
    // Units after the answer's NUL that the call changed.
    bool TouchedAfterAnswer() const {
        // The extra 1 steps over the NUL: for 北京 the check starts at unit 3.
        const std::size_t end = Answer().size() + 1;
        return std::any_of(Buffer.begin() + end, Buffer.end(), [](char16_t u) { return u != Untouched; });
    }
};

Query Ask(const char16_t* number) {
    Query q{0, std::vector<char16_t>(WHEREABOUTS_ANSWER_UNITS, Untouched)};
    q.Result = GetWhereabouts(number, q.Buffer.data());
    return q;
}

std::u16string Joined(const std::vector<std::u16string>& parts) {
    std::u16string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += u'\uFF0C';
        text += part;
    }
    return text;
}

TEST(GetWhereabouts, AnswersFromTheRegion) {
    FixtureRegion region(ChinaData());
    std::vector<std::u16string> countries44;
    // Stops at 13 of the 15 countries, the number the answer is expected to show. Joined, they
    // take 13 * 16 units plus 12 commas, 220 in all.
    for (int i = 0; i < 13; ++i) countries44.push_back(CountryOf44(i));
    const struct {
        const char16_t* Number;
        int Result;
        std::u16string Answer;
    } cases[] = {
        {u"13812345678", WHEREABOUTS_ANSWERED, u"广东\uFF0C深圳"},
        {u"+8613812355555", WHEREABOUTS_ANSWERED, u"北京"},      // province equals city
        {u"075512345678", WHEREABOUTS_ANSWERED, u"广东\uFF0C深圳"},
        {u"01012345678", WHEREABOUTS_ANSWERED, u"北京"},
        {u"+12125551234", WHEREABOUTS_ANSWERED, u"美国\uFF0C加拿大"},
        {u"0085221234567", WHEREABOUTS_ANSWERED, u"中国香港"},
        {u"+442071234567", WHEREABOUTS_ANSWERED, Joined(countries44)},
        {u"13812365678", WHEREABOUTS_NO_ANSWER, u""},
        {u"02112345678", WHEREABOUTS_NO_ANSWER, u""},
        {u"+17912345678", WHEREABOUTS_NO_ANSWER, u""},
        {u"", WHEREABOUTS_NO_ANSWER, u""},
        {u"+86", WHEREABOUTS_NO_ANSWER, u""},
        {u"hello", WHEREABOUTS_NO_ANSWER, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Utf8(c.Number));
        const Query q = Ask(c.Number);
        EXPECT_EQ(q.Result, c.Result);
        EXPECT_EQ(q.Answer(), c.Answer);
        EXPECT_FALSE(q.TouchedAfterAnswer());
    }
}

TEST(GetWhereabouts, NoRegionAnswersTwoAndTheEmptyText) {
    // Puts the query object in the state it has without a region, so that data from another test
    // cannot answer.
    FixtureRegion::ClearQueryObject();
    for (const char16_t* number : {u"13812345678", u"075512345678", u"+442071234567", u""}) {
        SCOPED_TRACE(testing::Utf8(number));
        const Query q = Ask(number);
        EXPECT_EQ(q.Result, WHEREABOUTS_NO_ANSWER);
        // The empty text has to be written even when there is nothing to search, or callers would
        // read what the buffer held before.
        EXPECT_EQ(q.Buffer[0], 0);
        EXPECT_FALSE(q.TouchedAfterAnswer());
    }
}

TEST(GetWhereabouts, MissingPointerWritesNothing) {
    std::vector<char16_t> answer(WHEREABOUTS_ANSWER_UNITS, Untouched);
    EXPECT_EQ(GetWhereabouts(nullptr, answer.data()), WHEREABOUTS_MISSING_POINTER);
    EXPECT_EQ(answer[0], Untouched);
    EXPECT_EQ(GetWhereabouts(u"13812345678", nullptr), WHEREABOUTS_MISSING_POINTER);
}

// The answer is emptied before the number is read, so an answer buffer that
// begins inside the number cuts the number there.
TEST(GetWhereabouts, AnswerBufferInsideTheNumberCutsIt) {
    FixtureRegion region(ChinaData());
    const std::u16string number = u"075512345678";
    // Leaves a full answer's room behind the number, so an answer that starts inside it, here at
    // unit 0, 3 or 4, still fits.
    std::vector<char16_t> buffer(number.size() + 1 + WHEREABOUTS_ANSWER_UNITS, Untouched);
    std::copy(number.begin(), number.end(), buffer.begin());
    buffer[number.size()] = 0;

    // Same buffer for both: always the empty text.
    EXPECT_EQ(GetWhereabouts(buffer.data(), buffer.data()), WHEREABOUTS_NO_ANSWER);
    EXPECT_EQ(buffer[0], 0);
    // Emptying the answer sets just its first unit to 0, so the rest of the number is still there.
    EXPECT_EQ(buffer[1], u'7');

    // Cut to "075": 75 and 7 are no area codes, though 755 is.
    std::copy(number.begin(), number.end(), buffer.begin());
    EXPECT_EQ(GetWhereabouts(buffer.data(), buffer.data() + 3), WHEREABOUTS_NO_ANSWER);
    EXPECT_EQ(buffer[3], 0);

    // Cut to "0755": answered, the answer written over the rest.
    std::copy(number.begin(), number.end(), buffer.begin());
    // The copy above also put back unit 3, which the previous call had set to 0. The answer takes
    // units 4 to 8 and its NUL unit 9.
    EXPECT_EQ(GetWhereabouts(buffer.data(), buffer.data() + 4), WHEREABOUTS_ANSWERED);
    EXPECT_EQ(std::u16string(buffer.data() + 4), u"广东\uFF0C深圳");
}

// The copy of a finished answer moves overlapping pieces whose offsets
// depend on the length: every length gets exactly its bytes, and nothing
// before or after them in the buffer changes.
TEST(GetWhereabouts, AnswerCopyWritesExactlyItsBytes) {
    std::vector<unsigned char> from(200);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<unsigned char>(i * 7 + 1);
    for (std::size_t n = 0; n <= 130; ++n) {
        std::vector<unsigned char> to(n + 32, 0xAA);
        CopyAnswerBytes(to.data() + 16, from.data() + 3, n);
        for (std::size_t i = 0; i < to.size(); ++i) {
            const bool inside = i >= 16 && i < 16 + n;
            ASSERT_EQ(to[i], inside ? from[3 + i - 16] : 0xAA) << "length " << n << ", byte " << i;
        }
    }
}

}  // namespace
}  // namespace whereabouts
