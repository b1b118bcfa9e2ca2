// The one UTF-8/UTF-16 converter in each of its modes.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "platform/utf8_text.h"

namespace whereabouts::text {
namespace {

// Checks the converters in both directions against tables that list one expected result for each
// mode. Decode and Encode wrap the forms that fill a string and turn a refusal into an empty
// optional, so a refusal can stand in a table like a result. A round trip then joins the two over
// many byte strings, and the remaining tests cover fixed buffers and the functions on raw arrays.
// Escape keeps a byte that cannot be decoded as the unit 0xDC00 plus that byte, which lets
// encoding restore it.
std::optional<std::u16string> Decode(std::string_view in, IllFormed mode) {
    std::u16string out;
    if (!Utf8ToUtf16(in, out, mode)) return std::nullopt;
    return out;
}

std::optional<std::string> Encode(std::u16string_view in, IllFormed mode) {
    std::string out;
    if (!Utf16ToUtf8(in, out, mode)) return std::nullopt;
    return out;
}

TEST(Utf8Text, DecodesEachIllFormedPartByMode) {
    using S = std::u16string;
    // An empty {} means that the mode must refuse the text. Replace gives one U+FFFD for each
    // ill-formed part, so E4 B8 cut short gives one but C0 AF gives two. Escape gives one unit per
    // byte: E9 becomes DCE9.
    struct Case {
        std::string_view In;
        std::optional<S> Strict, Replaced, Escaped;
    } const cases[] = {
        {"a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", S(u"a\u00E9\u4E2D\U0001F600"), S(u"a\u00E9\u4E2D\U0001F600"),
         S(u"a\u00E9\u4E2D\U0001F600")},
        {std::string_view("a\0b", 3), S(u"a\0b", 3), S(u"a\0b", 3), S(u"a\0b", 3)},
        {"caf\xE9", {}, S(u"caf\uFFFD"), S(u"caf\xDCE9")},                    // Latin-1 byte
        {"\xC0\xAF", {}, S(u"\uFFFD\uFFFD"), S(u"\xDCC0\xDCAF")},              // overlong
        {"\xED\xA0\x80", {}, S(u"\uFFFD\uFFFD\uFFFD"), S(u"\xDCED\xDCA0\xDC80")},  // encoded surrogate
        {"\xF4\x90\x80\x80", {}, S(u"\uFFFD\uFFFD\uFFFD\uFFFD"), S(u"\xDCF4\xDC90\xDC80\xDC80")},  // above U+10FFFF
        {"\xE4\xB8x", {}, S(u"\uFFFDx"), S(u"\xDCE4\xDCB8x")},                 // cut short: one part
        {"\xF0\x9F\x98", {}, S(u"\uFFFD"), S(u"\xDCF0\xDC9F\xDC98")},          // cut by the end
        {"\x80\xBF", {}, S(u"\uFFFD\uFFFD"), S(u"\xDC80\xDCBF")},              // stray continuations
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.In)));
        EXPECT_EQ(Decode(c.In, IllFormed::Fail), c.Strict);
        EXPECT_EQ(Decode(c.In, IllFormed::Replace), c.Replaced);
        EXPECT_EQ(Decode(c.In, IllFormed::Escape), c.Escaped);
    }
}

TEST(Utf8Text, EncodesLoneSurrogatesByMode) {
    // The other direction: DCE9 less DC00 is the byte E9. Only DC80 to DCFF stand for bytes, so
    // Escape refuses other lone surrogates, shown as {}.
    struct Case {
        std::u16string In;
        std::optional<std::string> Strict, Replaced, Escaped;
    } const cases[] = {
        {u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80"},
        {u"caf\xDCE9", {}, "caf\xEF\xBF\xBD", "caf\xE9"},
        {u"\xD83D", {}, "\xEF\xBF\xBD", {}},          // a high surrogate alone stands for no byte
        {u"\xDC7F", {}, "\xEF\xBF\xBD", {}},          // nor a low one below DC80
        {u"\xDE00\xD83D", {}, "\xEF\xBF\xBD\xEF\xBF\xBD", {}},  // a pair the wrong way round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Strict.value_or("?")));
        EXPECT_EQ(Encode(c.In, IllFormed::Fail), c.Strict);
        EXPECT_EQ(Encode(c.In, IllFormed::Replace), c.Replaced);
        EXPECT_EQ(Encode(c.In, IllFormed::Escape), c.Escaped);
    }
}

TEST(Utf8Text, EscapeGivesBackEveryByteString) {
    // Holds all 65,536 strings of two bytes first, then random longer ones.
    std::vector<std::string> texts;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) texts.push_back({char(a), char(b)});
    // A fixed seed, so that a failure comes back in the next run.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text(1 + random() % 12, '\0');
        // Three bytes in four come out at 0x80 or above, which makes broken and cut sequences
        // frequent.
        for (char& c : text) c = static_cast<char>(random() % 2 ? 0x80 + random() % 0x80 : random() % 256);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        auto wide = Decode(text, IllFormed::Escape);
        ASSERT_TRUE(wide.has_value());
        // One byte gives at most one unit: an escaped byte gives one, and a four-byte character
        // gives two.
        ASSERT_LE(wide->size(), text.size());
        ASSERT_EQ(Encode(*wide, IllFormed::Escape), text) << testing::PrintToString(text);
    }
}

TEST(Utf8Text, FixedBuffersFailRatherThanOverflow) {
    // The size passed counts the terminator: "abc" fills all four units, and "abcd" would need
    // five.
    char16_t wide[4];
    EXPECT_TRUE(Utf8ToUtf16("abc", wide, 4, IllFormed::Fail));
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_FALSE(Utf8ToUtf16("abcd", wide, 4, IllFormed::Fail));
    // Two letters, two surrogates and the terminator make five units.
    EXPECT_FALSE(Utf8ToUtf16("ab\xF0\x9F\x98\x80", wide, 4, IllFormed::Fail)) << "a pair split by the end";
    char narrow[4];
    // Three bytes and the terminator just fit; the letter added below makes five.
    EXPECT_TRUE(Utf16ToUtf8(u"\u4E2D", narrow, 4, IllFormed::Fail));
    EXPECT_FALSE(Utf16ToUtf8(u"a\u4E2D", narrow, 4, IllFormed::Fail));
    // Each unit goes back to one byte, so four bytes leave no room for the terminator.
    EXPECT_FALSE(Utf16ToUtf8(u"\xDCE9\xDCE9\xDCE9\xDCE9", narrow, 4, IllFormed::Escape));
}

TEST(Utf8Text, LineDecoderReplacesNulAndIllFormedParts) {
    const unsigned char in[] = {'1', 0, 0xE4, 0xB8, 0xAD, 0xE4, 0xB8, '2'};
    // One unit per input byte is enough, as no byte gives more than one.
    char16_t out[sizeof in];
    bool valid = true;
    std::size_t units = DecodeUtf8(in, sizeof in, out, &valid);
    EXPECT_FALSE(valid);
    // Eight bytes give five units: '1', U+FFFD for the NUL, the whole character, U+FFFD for the
    // cut E4 B8, and '2'.
    EXPECT_EQ(std::u16string(out, units), u"1\uFFFD\u4E2D\uFFFD2");
    const unsigned char cut[] = {'a', 0xE4, 0xB8};
    // Stops before E4 B8, which still lacks its third byte, so only the 'a' is whole.
    EXPECT_EQ(WholeCharacterPrefix(cut, sizeof cut), 1u);
    // A UTF-16 unit takes at most three bytes in UTF-8. The three units below need 1 + 3 + 3 = 7.
    char back[3 * 6];
    EXPECT_EQ(std::string(back, EncodeUtf8(u"a\xD800\u4E2D", back)), "a\xEF\xBF\xBD\xE4\xB8\xAD");
}

}  // namespace
}  // namespace whereabouts::text
