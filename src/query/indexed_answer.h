// Answering a number from the answer index (answer_index.h): the home
// prefix, the kind and the key are read straight from the number's units,
// by the rules of NormaliseNumber and ClassifyNumber, and the key's entry
// names the finished answer. The differential tests hold this to the answer
// of ResolveNumber and ComposeAnswer on every key of a data set.
//
// A text is read through a reader: t[i] is unit i, and a reader never reads
// past the text's end (a NUL-terminated text is never read past its NUL,
// as every unit is read only after the ones before it were found not to be
// NUL). Nothing here allocates or writes anything but the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "query/answer_index.h"

namespace whereabouts {

// A NUL-terminated UTF-16 text.
struct NulText16 {
    const char16_t* Units;
    unsigned operator[](std::size_t i) const { return Units[i]; }
};

// size units of text, then as if a NUL followed; Unit is char (bytes, read
// unsigned) or char16_t.
template <typename Unit>
struct SizedText {
    const Unit* Units;
    std::size_t Size;
    unsigned operator[](std::size_t i) const {
        if (i >= Size) return 0;
        if constexpr (sizeof(Unit) == 1) return static_cast<unsigned char>(Units[i]);
        return Units[i];
    }
};

// Where a mobile number's answer was found: the handset table (0 for 11 to
// 8 for 19) and the key; Slot -1 for other numbers.
struct IndexedBlock {
    int Slot = -1;
    std::uint32_t Key = 0;
};

namespace indexed {

constexpr bool IsDigit(unsigned unit) { return unit - '0' < 10u; }

// Units before the remainder that NormaliseNumber leaves ("86" in a text of
// 9 or more units, "+86", "086", "0086", "00186"), or -1 when nothing is
// left.
template <typename Text>
inline __attribute__((always_inline)) int HomePrefixUnits(const Text& t) {
    int skip = 0;
    switch (t[0]) {
        case '8':
            if (t[1] == '6' && t[2] != 0 && t[3] != 0 && t[4] != 0 && t[5] != 0 && t[6] != 0 && t[7] != 0 &&
                t[8] != 0)
                skip = 2;
            break;
        case '+':
            if (t[1] == '8' && t[2] == '6') skip = 3;
            break;
        case '0':
            if (t[1] == '8') {
                if (t[2] == '6') skip = 3;
            } else if (t[1] == '0') {
                if (t[2] == '8') {
                    if (t[3] == '6') skip = 4;
                } else if (t[2] == '1' && t[3] == '8' && t[4] == '6') {
                    skip = 5;
                }
            }
            break;
        default:
            break;
    }
    return t[skip] == 0 ? -1 : skip;
}

// A handset key of five digits from unit at, in the table of prefix unit p
// ('1' to '9' for the prefixes 11 to 19; anything else is prefix 1 or no
// prefix, which has no table).
template <typename Text>
std::uint32_t HandsetId(const AnswerIndexView& x, const Text& t, std::size_t at, unsigned p, IndexedBlock* block) {
    if (p - '1' >= 9u) return 0;
    const std::uint16_t* table = x.Handset[p - '1'];
    if (table == nullptr) return 0;
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const unsigned u = t[at + i];
        if (!IsDigit(u)) return 0;
        key = key * 10 + (u - '0');
    }
    if (block != nullptr) *block = IndexedBlock{static_cast<int>(p - '1'), key};
    return table[key];
}

// A landline key from unit at: up to 4 digits, 2 when the first is below 3.
template <typename Text>
std::uint32_t LandlineId(const AnswerIndexView& x, const Text& t, std::size_t at) {
    const std::size_t most = t[at] < '3' ? 2 : 4;
    std::uint32_t value = 0;
    std::size_t n = 0;
    for (; n < most; ++n) {
        const unsigned u = t[at + n];
        if (u == 0) break;
        if (!IsDigit(u)) return 0;
        value = value * 10 + (u - '0');
    }
    return n == 0 ? 0 : x.Landline[value];
}

// An international key from unit at: one to six digits, not beginning
// with 0.
template <typename Text>
std::uint32_t InternationalId(const AnswerIndexView& x, const Text& t, std::size_t at) {
    std::uint32_t value = 0, first3 = 0;
    std::size_t n = 0;
    for (; n < 6; ++n) {
        const unsigned u = t[at + n];
        if (u == 0) break;
        if (!IsDigit(u)) return 0;
        value = value * 10 + (u - '0');
        if (n == 2) first3 = value;
    }
    if (n == 0 || t[at] == '0') return 0;
    if (n <= 3) return x.InternationalShort[value];
    const std::uint32_t block = x.InternationalBlockOf[first3];
    if (block == 0 || block > x.InternationalBlockCount) return x.InternationalShort[first3];
    static constexpr std::uint32_t Scale[4] = {1, 10, 100, 1000};
    const std::uint32_t rest = value - first3 * Scale[n - 3];
    return x.InternationalBlocks[(block - 1) * InternationalBlockEntries + InternationalRestBase[n - 3] + rest];
}

// The answer id of the remainder that begins at unit s, by its kind.
template <typename Text>
inline __attribute__((always_inline)) std::uint32_t RemainderId(const AnswerIndexView& x, const Text& t,
                                                                std::size_t s, IndexedBlock* block) {
    const unsigned c0 = t[s];
    if (c0 == '+') return InternationalId(x, t, s + 1);
    if (c0 == '0') {
        const unsigned c1 = t[s + 1];
        if (c1 == '0') return InternationalId(x, t, s + 2);
        // 01x... with at least 4 units: a mobile number with its trunk 0.
        if (c1 == '1') {
            const unsigned c2 = t[s + 2];
            if (c2 != '0' && c2 != 0 && t[s + 3] != 0) return HandsetId(x, t, s + 3, c2, block);
        }
        return LandlineId(x, t, s + 1);
    }
    // A mobile number; "1" alone or "1" and a non-digit has no table.
    if (c0 == '1') {
        const unsigned c1 = t[s + 1];
        if (c1 != '0') return HandsetId(x, t, s + 2, c1, block);
    }
    return 0;
}

}  // namespace indexed

// The id of the answer to a number as GetWhereabouts takes it; 0 when it
// gets none. *block, when given, tells where a mobile number was found.
template <typename Text>
std::uint32_t IndexedAnswerId(const AnswerIndexView& x, const Text& t, IndexedBlock* block = nullptr) {
    const int s = indexed::HomePrefixUnits(t);
    return s < 0 ? 0 : indexed::RemainderId(x, t, static_cast<std::size_t>(s), block);
}

// The same for the number as the details library cleans it up, for a text
// of digits (after an optional "+") alone, which the clean-up leaves as it
// is but for one case: a landline written after the home prefix without its
// trunk 0 (its remainder begins with 2 to 9, or with 10) gets it back.
template <typename Text>
std::uint32_t IndexedCleanAnswerId(const AnswerIndexView& x, const Text& t, IndexedBlock* block = nullptr) {
    const int s = indexed::HomePrefixUnits(t);
    if (s < 0) return 0;
    const auto at = static_cast<std::size_t>(s);
    const unsigned c0 = t[at];
    if (s > 0 && ((c0 >= '2' && c0 <= '9') || (c0 == '1' && t[at + 1] == '0'))) return indexed::LandlineId(x, t, at);
    return indexed::RemainderId(x, t, at, block);
}

// The finished answer of id in language 0, or null when id names none (or
// an answer whose texts do not lie within the language's texts).
inline const FinishedAnswer* FinishedAnswerOf(const AnswerIndexView& x, std::uint32_t id, int language = 0) {
    if (id == 0 || id >= x.AnswerCount || x.Answers[language] == nullptr) return nullptr;
    const FinishedAnswer* a = &x.Answers[language][id];
    // One test for all: both texts end within the language's texts, the
    // UTF-16 one at an even offset.
    const std::uint64_t limit = x.TextBytes[language];
    if ((std::uint64_t{a->Utf16At} + 2u * a->Utf16Units > limit) | (std::uint64_t{a->Utf8At} + a->Utf8Bytes > limit) |
        (a->Utf16At & 1u))
        return nullptr;
    return a;
}

// The first and the last sizeof(Piece) bytes of n (sizeof(Piece) <= n <=
// 2 sizeof(Piece)), which together are all n of them.
template <typename Piece>
inline void CopyBothEnds(unsigned char* to, const unsigned char* from, std::size_t n) {
    Piece first, last;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + n - sizeof last, sizeof last);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + n - sizeof last, &last, sizeof last);
}

struct AnswerPiece64 {
    unsigned char Bytes[64];
};

// Copies n bytes, writing none outside to[0, n). A text of 16 to 64 bytes
// (nearly every answer, and every English one of real names) goes as four
// 16-byte moves at offsets chosen without a branch, overlapping where it is
// shorter; one of 65 to 128, 8 to 15 or 4 to 7 bytes as two moves. A
// general copy would branch on each length class, and the lengths of
// answers met one after the other vary too much for those branches to be
// foreseen.
inline void CopyAnswerBytes(unsigned char* to, const unsigned char* from, std::size_t n) {
    if (n - 16 <= 48) {
        const std::size_t last = n - 16;
        const std::size_t second = last < 16 ? last : 16;
        const std::size_t third = last < 32 ? last : 32;
        unsigned char a[16], b[16], c[16], d[16];
        std::memcpy(a, from, 16);
        std::memcpy(b, from + second, 16);
        std::memcpy(c, from + third, 16);
        std::memcpy(d, from + last, 16);
        std::memcpy(to, a, 16);
        std::memcpy(to + second, b, 16);
        std::memcpy(to + third, c, 16);
        std::memcpy(to + last, d, 16);
    } else if (n - 65 < 64) {
        CopyBothEnds<AnswerPiece64>(to, from, n);
    } else if (n - 8 < 8) {
        CopyBothEnds<std::uint64_t>(to, from, n);
    } else if (n - 4 < 4) {
        CopyBothEnds<std::uint32_t>(to, from, n);
    } else {
        std::memcpy(to, from, n);
    }
}

// Writes the answer of id in language and its NUL into answer
// (GetWhereabouts' buffer contract): 0 when there is one, else 2 with
// answer[0] the NUL.
inline int GiveIndexedAnswer16(const AnswerIndexView& x, std::uint32_t id, char16_t* answer, int language = 0) {
    const FinishedAnswer* a = FinishedAnswerOf(x, id, language);
    if (a == nullptr) {
        answer[0] = 0;
        return 2;
    }
    CopyAnswerBytes(reinterpret_cast<unsigned char*>(answer), x.Texts[language] + a->Utf16At,
                    a->Utf16Units * sizeof(char16_t));
    answer[a->Utf16Units] = 0;
    return 0;
}

// The UTF-8 bytes of the answer of id in language (without their NUL), or
// null.
inline const char* IndexedAnswerText8(const AnswerIndexView& x, std::uint32_t id, std::size_t* bytes,
                                      int language = 0) {
    const FinishedAnswer* a = FinishedAnswerOf(x, id, language);
    if (a == nullptr) return nullptr;
    *bytes = a->Utf8Bytes;
    return reinterpret_cast<const char*>(x.Texts[language] + a->Utf8At);
}

}  // namespace whereabouts
