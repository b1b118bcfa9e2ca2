// The answer index: for every key a number can be looked up by, the id of
// its finished answer, and the finished answers themselves, as UTF-16 and as
// UTF-8 with their NUL. The creator builds it into the region after the
// tables, from the tables, through the same searches and composition that
// answer a number without it (build_answer_index.h); every process then
// answers a number by classifying it, reading one or two entries and copying
// one text. Its layout is fixed-width and position-free (offsets from the
// start of the index), so that 32-bit and 64-bit processes share it.
//
// Keys, as classification gives them (number_classification.h):
// - Handset, prefixes 11 to 19 (the only ones a number has): one entry per
//   five-digit key, 100,000 per prefix that has a table.
// - Landline: one entry per key value 0 to 9999 (a landline key never
//   begins with 0, so its value names it); the second try with the last
//   digit dropped is built in.
// - International: a key of one to six digits that does not begin with 0,
//   so its value names it too. Keys of up to three digits have an entry in
//   InternationalShort. A longer key goes by its first three digits p: when
//   some calling code of four or more digits begins with p, block
//   InternationalBlockOf[p] - 1 has an entry for each possible rest of one
//   to three digits (10 + 100 + 1000); otherwise no longer code can win,
//   and the answer is InternationalShort[p]. The longest code wins, and
//   keys that begin with 179 get none, as without the index.
//
// An entry of 0 means no answer. Answers are numbered from 1; an id is the
// same for every language the index holds answers in, so that a second
// language sits beside the first as another AnswerTexts of the same ids.
#pragma once

#include <cstddef>
#include <cstdint>

namespace whereabouts {

constexpr std::uint32_t AnswerIndexMarker = 0x58444E49;  // "INDX"

constexpr int IndexedHandsetPrefixes = 9;  // 11 to 19
constexpr int FirstIndexedHandsetPrefix = 11;
constexpr std::uint32_t HandsetKeyEntries = 100000;
constexpr std::uint32_t LandlineKeyEntries = 10000;
constexpr std::uint32_t InternationalShortEntries = 1000;
// Rests of one, two and three digits, each length after the shorter ones.
constexpr std::uint32_t InternationalBlockEntries = 10 + 100 + 1000;
constexpr std::uint32_t InternationalRestBase[4] = {0, 0, 10, 110};

// The languages an index can hold answers in; the first is the data set's
// own (its names as the tables hold them).
constexpr int AnswerLanguageSlots = 4;
// The second, when the data set has English names: the parts of each
// answer in English, where they have an English name, joined by ", "
// (ComposeEnglishAnswer).
constexpr int EnglishAnswers = 1;

// One finished answer of one language: its UTF-16 units and its UTF-8
// bytes, each followed by a NUL, at offsets from the language's text start.
struct FinishedAnswer {
    std::uint32_t Utf16At;
    std::uint32_t Utf8At;
    std::uint16_t Utf16Units;  // without the NUL; at most 519
    std::uint16_t Utf8Bytes;   // without the NUL; at most 1557
};
static_assert(sizeof(FinishedAnswer) == 12);
static_assert(offsetof(FinishedAnswer, Utf8At) == 4);
static_assert(offsetof(FinishedAnswer, Utf16Units) == 8);
static_assert(offsetof(FinishedAnswer, Utf8Bytes) == 10);

// What an answer was composed from, so that a builder of another language
// composes the answer of the same id from names of its own.
struct AnswerSource {
    std::uint32_t Kind;  // the NumberKind: 1 Landline, 2 Handset, 5 International
    // Handset: ProvinceIndex * 256 + CityIndex of the block's record;
    // Landline, International: the first record of the run in CityCode or
    // CountryCode (the run is every record from it on with its code).
    std::uint32_t Of;
};
static_assert(sizeof(AnswerSource) == 8);
static_assert(offsetof(AnswerSource, Of) == 4);

struct AnswerTexts {
    std::uint32_t AnswersAt;  // FinishedAnswer[AnswerCount], 4-aligned
    std::uint32_t TextsAt;    // the texts, 2-aligned
    std::uint32_t TextBytes;
    std::uint32_t Reserved;
};
static_assert(sizeof(AnswerTexts) == 16);

// The head of the index; every offset is from its first byte.
struct AnswerIndexHeader {
    std::uint32_t Marker;
    std::uint32_t HeaderBytes;
    std::uint32_t IndexBytes;  // the whole index, head included
    std::uint32_t AnswerCount;  // ids 1 to AnswerCount - 1 name answers
    std::uint32_t HandsetAt[IndexedHandsetPrefixes];  // uint16[100000]; 0: no table
    // uint16[100000] beside each handset table: the CarrierIndex * 256 +
    // CardTypeIndex of the record of each key that has an answer.
    std::uint32_t HandsetDetailAt[IndexedHandsetPrefixes];
    std::uint32_t LandlineAt;                // uint16[10000]
    std::uint32_t InternationalShortAt;      // uint16[1000]
    std::uint32_t InternationalBlockOfAt;    // uint16[1000]: block + 1, or 0
    std::uint32_t InternationalBlocksAt;     // uint16[InternationalBlockEntries] each
    std::uint32_t InternationalBlockCount;
    std::uint32_t SourcesAt;                 // AnswerSource[AnswerCount]
    std::uint32_t LanguageCount;
    AnswerTexts Languages[AnswerLanguageSlots];
};
static_assert(sizeof(AnswerIndexHeader) == 180);
static_assert(offsetof(AnswerIndexHeader, HandsetAt) == 16);
static_assert(offsetof(AnswerIndexHeader, HandsetDetailAt) == 52);
static_assert(offsetof(AnswerIndexHeader, LandlineAt) == 88);
static_assert(offsetof(AnswerIndexHeader, InternationalBlockCount) == 104);
static_assert(offsetof(AnswerIndexHeader, SourcesAt) == 108);
static_assert(offsetof(AnswerIndexHeader, LanguageCount) == 112);
static_assert(offsetof(AnswerIndexHeader, Languages) == 116);

// The index as this process sees it: pointers into its view, set once it is
// checked (AdoptAnswerIndex). Landline null: there is no index, and numbers
// are answered by searching the tables.
struct AnswerIndexView {
    const std::uint16_t* Handset[IndexedHandsetPrefixes];
    const std::uint16_t* HandsetDetail[IndexedHandsetPrefixes];
    const std::uint16_t* Landline;
    const std::uint16_t* InternationalShort;
    const std::uint16_t* InternationalBlockOf;
    const std::uint16_t* InternationalBlocks;
    std::uint32_t InternationalBlockCount;
    std::uint32_t AnswerCount;
    const AnswerSource* Sources;
    const FinishedAnswer* Answers[AnswerLanguageSlots];  // null: language not held
    const unsigned char* Texts[AnswerLanguageSlots];
    std::uint32_t TextBytes[AnswerLanguageSlots];
};

// Checks the index of bytes at index (inside a view): its head and every
// table inside it. True and *view set when it is sound; *view cleared
// otherwise. Entries and answers are checked as they are read (an id at or
// above AnswerCount names nothing, an answer whose texts do not lie inside
// its language's texts is none), so that a process that attaches touches
// no page of the index it does not use.
bool AdoptAnswerIndex(const unsigned char* index, std::uint32_t bytes, AnswerIndexView* view);

}  // namespace whereabouts
