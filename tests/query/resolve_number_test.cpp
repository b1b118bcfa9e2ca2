// Resolution of whole numbers into slots on fixture regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_region.h"
#include "query/resolve_number.h"
#include "support/utf_text.h"

namespace whereabouts {
namespace {

using testing::FixtureData;
using testing::FixtureProvince;
using testing::FixtureRegion;

struct Resolved {
    Resolution Result;
    std::vector<std::u16string> Names;  // slots 0 to SlotCount-1
    AnswerSlots Slots;
};

Resolved Resolve(const char16_t* number) {
    // The slots start as zeros, which lets AllSlotsZero show after a failed call that nothing was
    // written.
    Resolved out{};
    out.Result = ResolveNumber(QueryWhereabouts, number, &out.Slots);
    // The second condition keeps the loop inside the array if SlotCount is ever too large. The
    // count itself is compared in ExpectResolutions.
    for (int i = 0; i < out.Result.SlotCount && i < AnswerSlotCount; ++i) {
        // The string is read up to the slot's NUL, so a name that fills its 16-unit field, such as
        // New York0123456!, must still be terminated in its slot.
        out.Names.emplace_back(out.Slots.Slots[i]);
    }
    return out;
}

bool AllSlotsZero(const AnswerSlots& slots) {
    for (const auto& slot : slots.Slots)
        for (char16_t unit : slot)
            if (unit != 0) return false;
    return true;
}

struct ResolveCase {
    const char16_t* Number;
    bool Answered;
    NumberKind Kind;
    std::vector<std::u16string> Names;
};

// Checks Kind for failed numbers too: a number is classified by its digits, whether or not a table
// holds it. Expected failures list no names, so their SlotCount must be 0.
void ExpectResolutions(const std::vector<ResolveCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Utf8(c.Number));
        const Resolved r = Resolve(c.Number);
        EXPECT_EQ(r.Result.Answered, c.Answered);
        EXPECT_EQ(r.Result.Kind, c.Kind);
        EXPECT_EQ(r.Result.SlotCount, static_cast<std::int32_t>(c.Names.size()));
        EXPECT_EQ(r.Names, c.Names);
        if (!c.Answered) {
            EXPECT_TRUE(AllSlotsZero(r.Slots));
        }
    }
}

constexpr auto Invalid = NumberKind::Invalid;
constexpr auto Unclassified = NumberKind::Unclassified;
constexpr auto Landline = NumberKind::Landline;
constexpr auto Handset = NumberKind::Handset;
constexpr auto International = NumberKind::International;

// Province 0 and 1 with a few cities; province 1's first city fills its
// whole 8-unit field and is followed by a second city.
FixtureData SmallData() {
    // Several rows are there to be a wrong answer. Country code 0 must not answer +0123, and 101
    // must not answer 01012345678. 75 answers 075 but must not answer 07561234.
    return FixtureData{
        .HandSetTables = {{13, {{0, 0, 1}, {81234, 0, 2}, {99999, 1, 0}}}, {15, {{12345, 1, 1}}}},
        .CityCodes = {{10, 0, 0},
                      {75, 0, 1},
                      {101, 0, 3},          // found only if 1012 were not cut to 10
                      {755, 1, 0}, {755, 1, 1}, {755, 0, 2},  // second province ignored
                      {7552, 0, 3}},
        .CountryCodes = {{0, 3}, {1, 0}, {1, 1}, {1212, 2}},
        .CountryNames = {u"Canada", u"United States", u"New York0123456!", u"Zero"},
        .Provinces = {{u"PA", {u"PA", u"CityA1", u"CityA2", u"CityA3"}},
                      {u"Province", {u"Shenzhen", u"Foshan", u"Zhuhai"}}},
    };
}

// The first two digits pick the table and the next five are the key: 13812345678 looks up 81234 in
// table 13 and leaves 5678 unused. A leading 0 or +86 is dropped first. A key shorter than five
// digits finds nothing, yet the number keeps the kind Handset.
TEST(ResolveNumber, HandsetNumbers) {
    FixtureRegion region(SmallData());
    ExpectResolutions({
        {u"13812345678", true, Handset, {u"PA", u"CityA2"}},
        {u"013812345678", true, Handset, {u"PA", u"CityA2"}},
        {u"+8613812345678", true, Handset, {u"PA", u"CityA2"}},
        {u"13000000000", true, Handset, {u"PA", u"CityA1"}},   // first record
        {u"13999999999", true, Handset, {u"Province", u"Shenzhen"}},  // last record
        {u"15123456789", true, Handset, {u"Province", u"Foshan"}},
        {u"13812350000", false, Handset, {}},
        {u"14812345678", false, Handset, {}},  // no table for 14
        {u"0138123", false, Handset, {}},      // key of 4 digits
        {u"12", false, Handset, {}},           // empty key
    });
}

// After the leading 0, four digits are tried and then three, so 07552 finds 7552 before 755. The
// province comes from the first row of the run, and the city indexes of the later rows are read
// under it: the row {755, 0, 2} gives Zhuhai, city 2 of province 1, and not CityA2. Equal province
// and city names still take two slots here.
TEST(ResolveNumber, LandlineNumbers) {
    FixtureRegion region(SmallData());
    ExpectResolutions({
        // 7551 misses, 755 hits; every city under the run's first province.
        {u"075512345678", true, Landline, {u"Province", u"Shenzhen", u"Foshan", u"Zhuhai"}},
        {u"0755", true, Landline, {u"Province", u"Shenzhen", u"Foshan", u"Zhuhai"}},
        {u"07552", true, Landline, {u"PA", u"CityA3"}},
        {u"01012345678", true, Landline, {u"PA", u"PA"}},
        {u"075", true, Landline, {u"PA", u"CityA1"}},
        {u"07561234", false, Landline, {}},     // 7561, then 756; 75 is never tried
        {u"02112345678", false, Landline, {}},
        {u"0", false, Landline, {}},
    });
}

// The longest calling code wins: +12125551234 stops at 1212, while +12345 misses 1234, 123 and 12
// and ends at 1, whose run names two countries. 00 at the start works like +, so 000123 is treated
// as +0123.
TEST(ResolveNumber, InternationalNumbers) {
    FixtureRegion region(SmallData());
    ExpectResolutions({
        {u"+12125551234", true, International, {u"New York0123456!"}},  // name fills its field
        {u"0012125551234", true, International, {u"New York0123456!"}},
        {u"+12345", true, International, {u"Canada", u"United States"}},
        {u"+1", true, International, {u"Canada", u"United States"}},
        {u"+17912345678", false, International, {}},  // 179 even though 1 exists
        {u"+179", false, International, {}},
        {u"+0123", false, International, {}},         // even though 0 exists
        {u"000123", false, International, {}},
        {u"+44", false, International, {}},
        {u"+", false, International, {}},
    });
}

// Invalid covers an empty number, a bare +86 and text with a space or a dash. Digits that fit no
// pattern, such as 86 without its plus, are Unclassified instead.
TEST(ResolveNumber, NumbersThatAreNotLookedUp) {
    FixtureRegion region(SmallData());
    ExpectResolutions({
        {u"", false, Invalid, {}},
        {u"+86", false, Invalid, {}},
        {u"86", false, Unclassified, {}},
        {u"5551234", false, Unclassified, {}},
        {u"138 1234 5678", false, Invalid, {}},
        {u"+1-212", false, Invalid, {}},
    });
    AnswerSlots slots{};
    // A null number is reported as Invalid, like the empty one. Null slots are refused too, even
    // for a number that the fixture could answer.
    const Resolution missing = ResolveNumber(QueryWhereabouts, nullptr, &slots);
    EXPECT_FALSE(missing.Answered);
    EXPECT_EQ(missing.Kind, Invalid);
    EXPECT_FALSE(ResolveNumber(QueryWhereabouts, u"13812345678", nullptr).Answered);
}

TEST(ResolveNumber, NoRegionAnswersNothing) {
    FixtureRegion region(SmallData());
    // Everything else in the query object stays set, so the missing region alone must stop the
    // lookup. The kinds are still expected, as they come from the digits.
    QueryWhereabouts.ViewBase = nullptr;
    ExpectResolutions({
        {u"13812345678", false, Handset, {}},
        {u"075512345678", false, Landline, {}},
        {u"+12125551234", false, International, {}},
    });
}

TEST(ResolveNumber, WritesOnlyTheSlotsItFills) {
    FixtureRegion region(SmallData());
    AnswerSlots slots;
    // A fill other than 0 is needed here: with zeroed slots, a call that cleared them all would go
    // unnoticed.
    for (auto& slot : slots.Slots)
        for (char16_t& unit : slot) unit = u'#';
    const Resolution r = ResolveNumber(QueryWhereabouts, u"13812345678", &slots);
    ASSERT_TRUE(r.Answered);
    // The length of 3 takes in the NUL, so this checks that the name is terminated and not just
    // that it begins with PA.
    EXPECT_EQ(std::u16string(slots.Slots[0], 3), std::u16string(u"PA\0", 3));
    EXPECT_EQ(slots.Slots[0][3], u'#');  // the rest of the slot stays as it was
    // Starts at 2 because a handset answer fills slots 0 and 1 with province and city.
    for (int i = 2; i < AnswerSlotCount; ++i)
        for (char16_t unit : slots.Slots[i]) ASSERT_EQ(unit, u'#') << "slot " << i;
}

// Indexes that name no entry of their table: no answer, and no slot written.
TEST(ResolveNumber, IndexesThatNameNoEntryAreNotAnswered) {
    // Keeps the two provinces and four country names of SmallData and replaces the code tables, so
    // 2 is the first province index without an entry and 4 the first such name index.
    FixtureData data = SmallData();
    data.HandSetTables = {{13, {{1, 2, 0}, {2, 0, 40}, {3, 1, 39}}}};
    // In the run for 22 the first city exists and the second does not. One bad index voids the
    // whole answer, and the slots must stay zero, so the good city may not be left behind. The run
    // for 45 does the same with countries.
    data.CityCodes = {{20, 2, 0}, {21, 0, 40}, {22, 0, 1}, {22, 0, 255}};
    data.CountryCodes = {{44, 4}, {45, 0}, {45, 1000000}};
    FixtureRegion region(data);
    ExpectResolutions({
        {u"13000011111", false, Handset, {}},   // province 2 of 2
        {u"13000021111", false, Handset, {}},   // city 40
        {u"13000031111", true, Handset, {u"Province", u""}},  // city 39 exists, unnamed
        {u"020", false, Landline, {}},
        {u"021", false, Landline, {}},
        {u"022", false, Landline, {}},          // the second city of the run
        {u"+44", false, International, {}},     // name 4 of 4
        {u"+45", false, International, {}},
    });
}

// Runs longer than the slots show the first cities or countries that fit.
TEST(ResolveNumber, RunsLongerThanTheSlotsAreCut) {
    FixtureData data;
    FixtureProvince province{u"P", {}};
    for (int c = 0; c < 15; ++c) {
        // The braces build a string of two units, from Ca for c = 0 to Co for c = 14.
        province.Cities.push_back({u'C', char16_t(u'a' + c)});
        data.CityCodes.push_back({755, 0, static_cast<std::uint8_t>(c)});
        // Index c matches the name added on the next line, since both lists grow by one on each
        // pass.
        data.CountryCodes.push_back({44, static_cast<std::uint32_t>(c)});
        data.CountryNames.push_back({u'N', char16_t(u'a' + c)});
    }
    // The cut records beyond the slots name nothing: they are never looked up.
    data.CityCodes.push_back({755, 0, 200});
    data.CountryCodes.push_back({44, 5000});
    // Done after the loop because the province is copied in with the cities it has at that point.
    data.Provinces = {province};
    FixtureRegion region(data);

    const Resolved landline = Resolve(u"07551234");
    ASSERT_TRUE(landline.Result.Answered);
    // The province takes one of the 13 slots, which leaves 12 for cities: Ca to Cl.
    ASSERT_EQ(landline.Result.SlotCount, 13);
    EXPECT_EQ(landline.Names[0], u"P");
    EXPECT_EQ(landline.Names[1], u"Ca");
    EXPECT_EQ(landline.Names[12], u"Cl");

    const Resolved international = Resolve(u"+441234");
    ASSERT_TRUE(international.Result.Answered);
    ASSERT_EQ(international.Result.SlotCount, 13);
    EXPECT_EQ(international.Names[0], u"Na");
    // A country answer has no province slot, so 13 names fit, Na to Nm, one more than the cities
    // above.
    EXPECT_EQ(international.Names[12], u"Nm");
}

}  // namespace
}  // namespace whereabouts
