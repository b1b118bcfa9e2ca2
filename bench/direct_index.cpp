/*
 * Answers phone numbers by direct table lookup. The constructor asks the Bare functions about the
 * keys in turn and stores an answer id for each; the Floor functions parse a number into the same
 * key and copy the text of that id. One set of templates parses both encodings. The keys built in
 * the constructor and those parsed in the lookups must agree, or a lookup reads another number's
 * entry.
 */
#include "direct_index.h"

#include <cstring>
#include <map>
#include <string>

#include "number_text.h"
#include "support/utf_text.h"

namespace whereabouts::bench {
namespace {

constexpr int MobileKeyDigits = 7;

// The subtraction is unsigned, so a unit below '0' wraps to a huge value and one comparison
// rejects both sides, the terminating 0 included.
bool Digit(unsigned u) { return u - '0' < 10; }

// Units of a NUL-terminated UTF-16 text, or of n bytes of UTF-8 (0 past the
// end), as one reader.
struct Text16 {
    const char16_t* Units;
    unsigned operator[](std::size_t i) const { return Units[i]; }
};
struct Text8 {
    const char* Bytes;
    std::size_t Size;
    unsigned operator[](std::size_t i) const {
        return i < Size ? static_cast<unsigned char>(Bytes[i]) : 0u;
    }
};

template <typename Text>
std::uint32_t MobileAnswer(const DirectIndex& index, Text t) {
    std::uint32_t block = 0;
    // A short number meets its 0 unit here and returns before anything past the end is read.
    for (int i = 0; i < MobileKeyDigits; ++i) {
        if (!Digit(t[i])) return 0;
        block = block * 10 + (t[i] - '0');
    }
    return index.Mobile[block];
}

template <typename Text>
std::uint32_t LandlineAnswer(const DirectIndex& index, Text t) {
    if (t[0] != '0') return 0;
    // Codes that begin below 3 have two digits at most.
    const int most = t[1] < '3' ? 2 : 4;
    std::uint32_t code = 0;
    int length = 0;
    // The real length of the area code need not be known, since the table has an entry for every
    // value read here. 07551234 gives 7551, filled by asking about "07551"; 02012345 stops after
    // two digits and gives 20.
    for (; length < most && t[1 + length] != 0; ++length) {
        if (!Digit(t[1 + length])) return 0;
        code = code * 10 + (t[1 + length] - '0');
    }
    return length == 0 ? 0 : index.Landline[code];
}

template <typename Text>
std::uint32_t InternationalAnswer(const DirectIndex& index, Text t) {
    const std::size_t from = t[0] == '+' ? 1 : 2;
    std::uint32_t code = 0;
    int length = 0;
    for (; length < 6 && t[from + length] != 0; ++length) {
        if (!Digit(t[from + length])) return 0;
        code = code * 10 + (t[from + length] - '0');
    }
    // A leading zero would vanish in the value: +086 would read the entry of +86.
    if (length == 0 || t[from] == '0') return 0;
    return index.International[code];
}

template <typename Text>
std::uint32_t AnyAnswer(const DirectIndex& index, Text t) {
    // The 00 test must come before the single 0, or 0086 would be taken for a landline number.
    if (t[0] == '+' || (t[0] == '0' && t[1] == '0')) return InternationalAnswer(index, t);
    if (t[0] == '0') return LandlineAnswer(index, t);
    if (t[0] == '1') return MobileAnswer(index, t);
    return 0;
}

int Give16(const DirectIndex& index, std::uint32_t id, char16_t* answer) {
    // The start of answer id + 1 is also the end of answer id, so the copied length includes the
    // NUL. The caller's buffer must hold the longest answer, as no size is passed.
    const std::uint32_t at = index.At16[id];
    std::memcpy(answer, index.Text16.data() + at, (index.At16[id + 1] - at) * sizeof(char16_t));
    return id == 0 ? 2 : 0;
}

// Stores each distinct text once and returns its id, so keys with equal answers share one. Both
// encodings are appended together, which keeps an id valid in either. If the first text has 3
// units, it gets id 1, fills Text16[1..5) and makes At16 {0, 1, 5}.
std::uint16_t Keep(std::map<std::u16string, std::uint16_t>& ids, DirectIndex& index, const char16_t* text) {
    const std::u16string answer(text);
    // Id 0 is no answer, which an empty answer is not.
    const auto [at, added] = ids.emplace(answer, static_cast<std::uint16_t>(ids.size() + 1));
    if (added) {
        index.Text16.insert(index.Text16.end(), answer.begin(), answer.end());
        index.Text16.push_back(0);
        index.At16.push_back(static_cast<std::uint32_t>(index.Text16.size()));
        const std::string bytes = testing::Utf8(answer);
        index.Text8.insert(index.Text8.end(), bytes.begin(), bytes.end());
        index.Text8.push_back(0);
        index.At8.push_back(static_cast<std::uint32_t>(index.Text8.size()));
    }
    return at->second;
}

}  // namespace

DirectIndex::DirectIndex(const BareTables& t)
    : Mobile(10000000), Landline(10000), International(1000000), At16{0}, At8{0} {
    // Answer 0: none, an empty text.
    Text16.push_back(0);
    // The end of answer 0 is also the start of answer 1; Keep() relies on this entry being there
    // before its first call.
    At16.push_back(1);
    Text8.push_back(0);
    At8.push_back(1);
    std::map<std::u16string, std::uint16_t> ids;
    char16_t answer[1024];
    // Mobile numbers have the prefixes 11 to 19: 10 is no handset prefix.
    for (int prefix = 11; prefix <= 19; ++prefix) {
        if (t.HandSets[prefix].Count == 0) continue;
        for (int key = 0; key < 100000; ++key) {
            std::u16string number = Decimal(prefix);
            number.append(Digits(key, 5));
            // Only a return of 0 stores an id; other entries keep the 0 they were created with.
            // Prefix 13 with key 80013 lands in entry 1380013, the value MobileAnswer() computes
            // from those seven digits.
            if (BareMobile(t, number.c_str(), answer) == 0)
                Mobile[prefix * 100000 + key] = Keep(ids, *this, answer);
        }
    }
    for (int code = 1; code < 10000; ++code) {
        std::u16string number(u"0");
        number.append(Decimal(code));
        if (BareLandline(t, number.c_str(), answer) == 0) Landline[code] = Keep(ids, *this, answer);
    }
    // Codes are written without leading zeros, matching the lookup's refusal of them. Entry 0 is
    // never filled.
    for (int code = 1; code < 1000000; ++code) {
        std::u16string number(u"+");
        number.append(Decimal(code));
        if (BareInternational(t, number.c_str(), answer) == 0)
            International[code] = Keep(ids, *this, answer);
    }
}

int FloorMobile(const DirectIndex& index, const char16_t* number, char16_t* answer) noexcept {
    return Give16(index, MobileAnswer(index, Text16{number}), answer);
}

int FloorLandline(const DirectIndex& index, const char16_t* number, char16_t* answer) noexcept {
    return Give16(index, LandlineAnswer(index, Text16{number}), answer);
}

int FloorInternational(const DirectIndex& index, const char16_t* number, char16_t* answer) noexcept {
    return Give16(index, InternationalAnswer(index, Text16{number}), answer);
}

int FloorAny(const DirectIndex& index, const char16_t* number, char16_t* answer) noexcept {
    return Give16(index, AnyAnswer(index, Text16{number}), answer);
}

int FloorAnswer8(const DirectIndex& index, const char* number, std::size_t n, char* answer,
                 std::size_t size, std::size_t* written) noexcept {
    const std::uint32_t id = AnyAnswer(index, Text8{number, n});
    const std::uint32_t at = index.At8[id];
    const std::size_t bytes = index.At8[id + 1] - at;  // NUL included
    // Set before the size check, so that a caller who gets 3 learns the length needed; the buffer
    // must hold one byte more for the NUL.
    if (written != nullptr) *written = bytes - 1;
    if (bytes > size) {
        if (size > 0) answer[0] = 0;
        return 3;
    }
    std::memcpy(answer, index.Text8.data() + at, bytes);
    return id == 0 ? 2 : 0;
}

std::size_t FloorBatch(const DirectIndex& index, const char* text, std::size_t textBytes,
                       std::size_t count, char* out, std::size_t outSize, std::size_t* ends,
                       std::size_t* consumed) noexcept {
    std::size_t position = 0, used = 0, done = 0;
    // Once the text is used up, further rounds see an empty number and record an empty answer.
    for (; done < count; ++done) {
        const char* number = text + position;
        const std::size_t left = textBytes - position;
        const auto* lf = static_cast<const char*>(std::memchr(number, '\n', left));
        const std::size_t bytes = lf != nullptr ? static_cast<std::size_t>(lf - number) : left;
        const std::uint32_t id = AnyAnswer(index, Text8{number, bytes});
        const std::uint32_t at = index.At8[id];
        const std::size_t n = index.At8[id + 1] - at - 1;
        // Leaving before position moves makes *consumed the start of the number that did not fit,
        // so a caller can go on from there. As used never exceeds outSize, the subtraction cannot
        // wrap.
        if (n > outSize - used) break;
        std::memcpy(out + used, index.Text8.data() + at, n);
        used += n;
        // Answers are packed without NULs, so these running ends are what separates them: texts of
        // 6 and 9 bytes give 6 and 15. A number with no answer repeats the previous end.
        ends[done] = used;
        position += bytes + (lf != nullptr ? 1 : 0);
    }
    *consumed = position;
    return done;
}

}  // namespace whereabouts::bench
