// Normalisation and classification of number texts. Each input is copied
// into a heap block of exactly its length plus the NUL, so a read past the
// terminator shows under AddressSanitizer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "query/number_classification.h"
#include "support/utf_text.h"

namespace whereabouts {
namespace {

std::unique_ptr<char16_t[]> ExactCopy(std::u16string_view text) {
    auto copy = std::make_unique<char16_t[]>(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) copy[i] = text[i];
    copy[text.size()] = 0;
    return copy;
}

struct NormaliseCase {
    std::u16string Number;
    int Skipped;  // -1: no remainder
};

TEST(NormaliseNumber, StripsOneHomePrefix) {
    const NormaliseCase cases[] = {
        {u"8613812345678", 2},
        {u"861381234", 2},          // 9 units: long enough to lose "86"
        {u"86138123", 0},           // 8 units: keeps it
        {u"86", 0},
        {u"+8613812345678", 3},
        {u"08613812345678", 3},
        {u"008613812345678", 4},
        {u"0018613812345678", 5},
        {u"0086075512345678", 4},
        {u"+868613812345678", 3},   // stripped once, not again
        {u"+86 ", 3},
        {u"13812345678", 0},
        {u"0085", 0},               // differs in the last unit of "0086"
        {u"0018", 0},
        {u"+86", -1},
        {u"0086", -1},
        {u"00186", -1},
        {u"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Utf8(c.Number));
        const auto number = ExactCopy(c.Number);
        const char16_t* remainder = NormaliseNumber(number.get());
        if (c.Skipped < 0) {
            EXPECT_EQ(remainder, nullptr);
        } else {
            EXPECT_EQ(remainder, number.get() + c.Skipped);
        }
    }
}

struct ClassifyCase {
    std::u16string Text;
    NumberKind Kind;
    std::u16string Key;  // not checked for Invalid
    HandsetPrefix Prefix;
};

constexpr auto Invalid = NumberKind::Invalid;
constexpr auto Unclassified = NumberKind::Unclassified;
constexpr auto Landline = NumberKind::Landline;
constexpr auto Handset = NumberKind::Handset;
constexpr auto International = NumberKind::International;

TEST(ClassifyNumber, KindKeyAndPrefix) {
    const ClassifyCase cases[] = {
        // Mobile numbers, with and without the trunk digit.
        {u"13812345678", Handset, u"81234", 13},
        {u"013812345678", Handset, u"81234", 13},
        {u"0138", Handset, u"8", 13},
        {u"013", Landline, u"13", 0},  // too short for the trunk mobile rule
        {u"12", Handset, u"", 12},
        {u"1", Handset, u"", 1},
        {u"1a23456", Handset, u"23456", 1},
        {u"01a5", Handset, u"5", 1},   // prefix value ends at the non-digit
        {u"1381234", Handset, u"81234", 13},
        {u"138123", Handset, u"8123", 13},
        // Landline area codes and the cut of codes below 3.
        {u"075512345678", Landline, u"7551", 0},
        {u"03121234567", Landline, u"3121", 0},
        {u"01012345678", Landline, u"10", 0},
        {u"02112345678", Landline, u"21", 0},
        {u"0", Landline, u"", 0},
        {u"01", Landline, u"1", 0},
        {u"075", Landline, u"75", 0},
        // International prefixes.
        {u"+85221234567", International, u"852212", 0},
        {u"0085221234567", International, u"852212", 0},
        {u"+44", International, u"44", 0},
        {u"+", International, u"", 0},
        {u"00", International, u"", 0},
        {u"000", International, u"0", 0},
        // No rule.
        {u"1012345678", Unclassified, u"1012345", 0},
        {u"86138123", Unclassified, u"8613812", 0},
        {u"9123456x", Unclassified, u"9123456", 0},  // the x lies beyond the key
        {u"55", Unclassified, u"55", 0},
        // A non-digit inside the key.
        {u"138 1234 5678", Invalid, u"", 0},
        {u" ", Invalid, u"", 0},
        {u"912345x", Invalid, u"", 0},
        {u"\uFF11\uFF13\uFF18", Invalid, u"", 0},  // fullwidth digits
        {u"+1a", Invalid, u"", 0},
        {u"01a", Invalid, u"", 0},                 // landline key "1a"
        {u"0-755", Invalid, u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Utf8(c.Text));
        const auto text = ExactCopy(c.Text);
        const ClassifiedNumber result = ClassifyNumber(text.get());
        EXPECT_EQ(result.Kind, c.Kind);
        if (c.Kind == Invalid) continue;
        EXPECT_EQ(std::u16string(result.Key.Units), c.Key);
        EXPECT_EQ(result.Key.Length, static_cast<std::int32_t>(c.Key.size()));
        EXPECT_EQ(result.Prefix, c.Prefix);
    }
}

TEST(ClassifyNumber, MissingOrEmptyTextIsInvalid) {
    EXPECT_EQ(ClassifyNumber(nullptr).Kind, Invalid);
    EXPECT_EQ(ClassifyNumber(u"").Kind, Invalid);
}

// Normalisation and classification together: the home prefix goes first.
TEST(ClassifyNumber, AfterHomePrefixIsNationalNumber) {
    for (const char16_t* number : {u"+8613812345678", u"08613812345678", u"008613812345678",
                                   u"0018613812345678", u"8613812345678"}) {
        SCOPED_TRACE(testing::Utf8(number));
        const ClassifiedNumber result = ClassifyNumber(NormaliseNumber(number));
        EXPECT_EQ(result.Kind, Handset);
        EXPECT_EQ(std::u16string(result.Key.Units), u"81234");
        EXPECT_EQ(result.Prefix, 13);
    }
    const ClassifiedNumber landline = ClassifyNumber(NormaliseNumber(u"0086075512345678"));
    EXPECT_EQ(landline.Kind, Landline);
    EXPECT_EQ(std::u16string(landline.Key.Units), u"7551");
    EXPECT_EQ(ClassifyNumber(NormaliseNumber(u"+86 ")).Kind, Invalid);
}

}  // namespace
}  // namespace whereabouts
