// The exported functions of the details library: UTF-8 or UTF-16 in, the
// caller's buffers out. Each call keeps its working text on its own stack.
#include "whereabouts_details.h"

#include <cstddef>
#include <cstring>

#include "dataset/data_set_retry.h"
#include "dataset/open_data_set.h"
#include "details/clean_number.h"
#include "details/data_set_description.h"
#include "details/details_json.h"
#include "details/missing_data_set.h"
#include "details/number_completeness.h"
#include "details/number_details.h"
#include "platform/utf8_text.h"
#include "query/answer_number.h"
#include "query/number_classification.h"
#include "query/indexed_answer.h"
#include "query/query_object.h"
#include "query/text16.h"

#ifndef WHEREABOUTS_VERSION
#error "WHEREABOUTS_VERSION must give the library's version"
#endif

static_assert(sizeof(WhereaboutsUnit) == sizeof(char16_t));

// The layout of the details as hosts without the header (ctypes, SQL
// extensions) lay it out: fixed, without padding.
static_assert(offsetof(WhereaboutsDetails, result) == 0);
static_assert(offsetof(WhereaboutsDetails, kind) == 4);
static_assert(offsetof(WhereaboutsDetails, city_count) == 8);
static_assert(offsetof(WhereaboutsDetails, country_count) == 12);
static_assert(offsetof(WhereaboutsDetails, answer) == 16);
static_assert(offsetof(WhereaboutsDetails, province) == 1576);
static_assert(offsetof(WhereaboutsDetails, cities) == 1696);
static_assert(offsetof(WhereaboutsDetails, countries) == 3136);
static_assert(offsetof(WhereaboutsDetails, carrier) == 4696);
static_assert(offsetof(WhereaboutsDetails, card_type) == 4816);
static_assert(offsetof(WhereaboutsDetails, cost) == 4936);
static_assert(offsetof(WhereaboutsDetails, time_zone_count) == 4940);
static_assert(offsetof(WhereaboutsDetails, filled) == 4944);
static_assert(offsetof(WhereaboutsDetails, answer_en) == 4948);
static_assert(offsetof(WhereaboutsDetails, province_en) == 6508);
static_assert(offsetof(WhereaboutsDetails, cities_en) == 6628);
static_assert(offsetof(WhereaboutsDetails, countries_en) == 8068);
static_assert(offsetof(WhereaboutsDetails, carrier_en) == 9628);
static_assert(offsetof(WhereaboutsDetails, time_zones) == 9748);
static_assert(offsetof(WhereaboutsDetails, complete) == 11668);
static_assert(sizeof(WhereaboutsDetails) == 11672);

namespace whereabouts::details {
namespace {

constexpr std::size_t MaxNumberUnits = WHEREABOUTS_DETAILS_MAX_NUMBER_BYTES;

#if defined(WHEREABOUTS_DETAILS_STATIC)
// Linked into a program, the details open the data set when first used, so
// that a program that opens it itself first (its data status report) is not
// opened on top of.
void UseDataSet() { static const bool opened [[maybe_unused]] = OpenDataSet() == 1; }
#elif defined(_WIN32)
// The DLL's entry (library_entry_win.cpp) opens the data set when the DLL
// is attached, as Whereabouts.dll does.
void UseDataSet() {}
#else
// The library opens the data set when it is loaded, after the query object
// is constructed (it has the highest initialisation priority); a failure
// leaves the library without a data set and every number unanswered.
struct DataSetOpener {
    DataSetOpener() { OpenDataSet(); }
};
DataSetOpener TheDataSetOpener;
void UseDataSet() {}
#endif

// A number given as UTF-8, decoded; Valid is false when it is not looked
// up (not UTF-8, a NUL, too long).
struct DecodedNumber {
    char16_t Units[MaxNumberUnits + 1];
    std::size_t Length = 0;
    bool Valid = false;
    bool TooLong = false;
};

std::size_t MeasureNumber(const char* number, std::size_t bytes) {
    if (bytes != WHEREABOUTS_DETAILS_NUL_TERMINATED) return bytes;
    // Only as far as tells that it is too long.
    std::size_t n = 0;
    while (n <= MaxNumberUnits && number[n] != 0) ++n;
    return n;
}

// True when the n bytes are ASCII without NUL, so valid UTF-8.
bool PlainAscii(const char* bytes, std::size_t n) {
    unsigned char high = 0, nul = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        high |= b & 0x80;
        nul |= b == 0;
    }
    return high == 0 && nul == 0;
}

void Decode(const char* number, std::size_t bytes, DecodedNumber* decoded) {
    bytes = MeasureNumber(number, bytes);
    const auto* raw = reinterpret_cast<const unsigned char*>(number);
    decoded->TooLong = bytes > MaxNumberUnits;
    if (decoded->TooLong) bytes = text::WholeCharacterPrefix(raw, MaxNumberUnits);
    bool valid = false;
    decoded->Length = text::DecodeUtf8(raw, bytes, decoded->Units, &valid);
    decoded->Units[decoded->Length] = 0;
    decoded->Valid = valid && !decoded->TooLong;
}

// The text to look up: the number itself (raw), or its cleaned form in
// room, which holds MaxNumberUnits + 2 units. Null when the number is too
// long to clean.
const char16_t* TextToLookUp(const char16_t* number, std::size_t length, unsigned flags, char16_t* room) {
    if ((flags & WHEREABOUTS_DETAILS_RAW) != 0) return number;
    if (length > MaxNumberUnits) return nullptr;
    return CleanNumber(number, length, room);
}

// Copies a finished NUL-terminated text of n bytes into the caller's
// buffer, or reports that it does not fit.
int Deliver(const char* text, std::size_t n, char* out, std::size_t size, std::size_t* written, int result) {
    if (written != nullptr) *written = n;
    if (n + 1 > size) {
        if (size > 0) out[0] = 0;
        return WHEREABOUTS_DETAILS_BUFFER_TOO_SMALL;
    }
    std::memcpy(out, text, n);
    out[n] = 0;
    return result;
}

// Digits alone, perhaps after a "+": a number that the clean-up changes in
// one way only (the trunk 0 of a landline after the home prefix), and that
// the answer index answers as it stands.
bool PlainNumber(const char16_t* number, std::size_t n) {
    std::size_t i = n > 0 && number[0] == u'+' ? 1 : 0;
    for (; i < n; ++i)
        if (static_cast<unsigned>(number[i]) - u'0' >= 10u) return false;
    return true;
}

// The same on bytes, eight at a time: a byte is a digit when its high
// nibble is 3 and adding 6 to it leaves that nibble as it is.
bool PlainNumber(const char* number, std::size_t n) {
    constexpr std::uint64_t High = 0xF0F0F0F0F0F0F0F0ull, Three = 0x3030303030303030ull, Six = 0x0606060606060606ull;
    std::size_t i = n > 0 && number[0] == '+' ? 1 : 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, number + i, 8);
        if ((x & High) != Three || ((x + Six) & High) != Three) return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(number[i]) - unsigned{'0'} >= 10u) return false;
    return true;
}

// The answer in the language flags ask for.
int AnswerIn(unsigned flags, const char16_t* number, char16_t* answer) {
    return (flags & WHEREABOUTS_DETAILS_ENGLISH) != 0 ? AnswerNumberInEnglish(number, answer)
                                                       : AnswerNumber(number, answer);
}

// The answer of a number that is not plain, or without an answer index:
// decoded, cleaned up and looked up, its text encoded into room.
__attribute__((noinline)) int AnswerUtf8Searched(const char* number, std::size_t n, unsigned flags, char* room,
                                                 const char** text, std::size_t* bytes) {
    *text = "";
    *bytes = 0;
    DecodedNumber decoded;
    Decode(number, n, &decoded);
    if (!decoded.Valid) return WHEREABOUTS_NO_ANSWER;
    char16_t clean[MaxNumberUnits + 2];
    const char16_t* looked = TextToLookUp(decoded.Units, decoded.Length, flags, clean);
    char16_t units[WHEREABOUTS_ANSWER_UNITS];
    if (AnswerIn(flags, looked, units) != WHEREABOUTS_ANSWERED) return WHEREABOUTS_NO_ANSWER;
    *bytes = text::EncodeUtf8(units, room);
    room[*bytes] = 0;
    *text = room;
    return WHEREABOUTS_ANSWERED;
}

// The language of the answer index that holds the answers flags ask for,
// or -1 when it holds none of them (no index, or English asked for and not
// held).
int IndexedLanguage(const AnswerIndexView& index, unsigned flags) {
    if (index.Landline == nullptr) return -1;
    if ((flags & WHEREABOUTS_DETAILS_ENGLISH) == 0) return 0;
    return index.Answers[EnglishAnswers] != nullptr ? EnglishAnswers : -1;
}

// The answer of number (n bytes of UTF-8) as UTF-8: *text, *bytes the text
// without its NUL, which lies in the region or in room
// (WHEREABOUTS_DETAILS_ANSWER_BYTES). A plain number is answered from the
// answer index, that of the query object the call answers from.
inline int AnswerUtf8(const AnswerIndexView& index, const char* number, std::size_t n, unsigned flags, char* room,
                      const char** text, std::size_t* bytes) {
    const int language = IndexedLanguage(index, flags);
    if (language < 0 || n > MaxNumberUnits || !PlainNumber(number, n))
        return AnswerUtf8Searched(number, n, flags, room, text, bytes);
    const SizedText<char> t{number, n};
    const std::uint32_t id =
        (flags & WHEREABOUTS_DETAILS_RAW) != 0 ? IndexedAnswerId(index, t) : IndexedCleanAnswerId(index, t);
    *text = IndexedAnswerText8(index, id, bytes, language);
    if (*text != nullptr) return WHEREABOUTS_ANSWERED;
    *text = "";
    *bytes = 0;
    return WHEREABOUTS_NO_ANSWER;
}

int LookUp16(const char16_t* number, std::size_t length, unsigned flags, WhereaboutsDetails* details) {
    UseDataSet();
    char16_t clean[MaxNumberUnits + 2];
    const char16_t* text = TextToLookUp(number, length, flags, clean);
    if (text == nullptr) {
        ClearDetails(details);
        return details->result;
    }
    return DescribeNumber(text, flags, details);
}

int LookUp(const char* number, std::size_t bytes, unsigned flags, WhereaboutsDetails* details) {
    DecodedNumber decoded;
    Decode(number, bytes, &decoded);
    if (!decoded.Valid) {
        ClearDetails(details);
        return details->result;
    }
    return LookUp16(decoded.Units, decoded.Length, flags, details);
}

// How a number is shown in JSON: a valid number as given; anything else as
// decoded (U+FFFD for each bad part), a number cut short followed by "...".
struct ShownNumber {
    ShownNumber(const char* number, std::size_t bytes, const DecodedNumber& decoded) {
        Text = number;
        Bytes = MeasureNumber(number, bytes);
        if (decoded.Valid) return;
        Bytes = text::EncodeUtf8(decoded.Units, Room);
        if (decoded.TooLong) {
            std::memcpy(Room + Bytes, "...", 3);
            Bytes += 3;
        }
        Text = Room;
    }
    const char* Text;
    std::size_t Bytes;
    char Room[3 * (MaxNumberUnits + 1) + 3];
};

int Render(const char* shown, std::size_t n, const WhereaboutsDetails& details, char* json, std::size_t size,
           std::size_t* written) {
    BoundedText out(json, size);
    RenderJson(out, shown, n, details);
    const std::size_t needed = out.Size();
    if (written != nullptr) *written = needed;
    if (needed + 1 > size) {
        if (size > 0) json[0] = 0;
        return WHEREABOUTS_DETAILS_BUFFER_TOO_SMALL;
    }
    json[needed] = 0;
    return WHEREABOUTS_ANSWERED;
}

// A batch call's numbers and room for its records.
struct Batch {
    const char* Text;
    std::size_t TextBytes;
    std::size_t Count;
    unsigned Flags;  // without WHEREABOUTS_DETAILS_BATCH_JSON
    char* Out;
    std::size_t OutSize;
    std::size_t* Ends;
    const CQueryWhereabouts* Query;  // what the call answers from
};

// The bytes of the number that begins at position, without its LF; *next
// the position after the LF (or the end of the text).
std::size_t NextNumber(const Batch& b, std::size_t position, std::size_t* next) {
    const char* number = b.Text + position;
    const std::size_t left = b.TextBytes - position;
    const auto* lf = static_cast<const char*>(std::memchr(number, '\n', left));
    const std::size_t bytes = lf != nullptr ? static_cast<std::size_t>(lf - number) : left;
    *next = position + bytes + (lf != nullptr ? 1 : 0);
    return bytes;
}

// Records of answer texts.
std::size_t AnswerRecords(const Batch& b, std::size_t* consumed) {
    std::size_t position = 0, used = 0, done = 0;
    for (; done < b.Count; ++done) {
        std::size_t next = 0;
        const std::size_t bytes = NextNumber(b, position, &next);
        char room[WHEREABOUTS_DETAILS_ANSWER_BYTES];
        const char* answer = nullptr;
        std::size_t n = 0;
        AnswerUtf8(b.Query->Answers, b.Text + position, bytes, b.Flags, room, &answer, &n);
        if (n > b.OutSize - used) break;
        std::memcpy(b.Out + used, answer, n);
        used += n;
        b.Ends[done] = used;
        position = next;
    }
    *consumed = position;
    return done;
}

// The kind a details record gives an answer of the index.
int DetailsKindOf(const AnswerIndexView& index, std::uint32_t id) {
    switch (static_cast<NumberKind>(index.Sources[id].Kind)) {
        case NumberKind::Handset: return WHEREABOUTS_KIND_MOBILE;
        case NumberKind::Landline: return WHEREABOUTS_KIND_LANDLINE;
        case NumberKind::International: return WHEREABOUTS_KIND_INTERNATIONAL;
        default: return WHEREABOUTS_KIND_NONE;
    }
}

// The most records of a call that JsonRecords keeps track of, a power of
// two: room for the distinct details of a large batch of numbers (some
// 1,600 in the bundled set's mix), in 32 KiB of stack.
constexpr int ShownRecordBits = 12;
// Records numbered from 1 in 24 bits; later ones are not kept.
constexpr std::size_t MostShownRecords = 0xFFFFFF;

// JSON records. The records of this call are kept by what they show (an
// answer of the index, a block's carrier and card type, and whether the
// number is complete), so that a record shown before is copied rather than
// made again: numbers of equal details have equal records. Records with
// time zones, or of numbers without an answer (which may still have a
// kind), are always made. A kept record is known by its number in the call
// (its bytes lie between its end and the one before, in ends), beside what
// it shows, in 8 bytes: id << 48 | carrier << 32 | complete << 24 | number.
// The table is as large as the call's numbers need, so that a call of a
// few numbers clears no more than a few entries.
std::size_t JsonRecords(const Batch& b, std::size_t* consumed) {
    const CQueryWhereabouts& query = *b.Query;
    const AnswerIndexView& index = query.Answers;
    const bool indexed = IndexDescribes(query, b.Flags);
    const bool kept = (b.Flags & WHEREABOUTS_DETAILS_TIME_ZONES) == 0;
    std::uint64_t shown[std::size_t{1} << ShownRecordBits];
    int bits = 1;
    while (bits < ShownRecordBits && (std::size_t{1} << bits) < 2 * b.Count) ++bits;
    std::memset(shown, 0, sizeof shown[0] << bits);
    std::size_t position = 0, used = 0, done = 0;
    for (; done < b.Count; ++done) {
        std::size_t next = 0;
        const std::size_t bytes = NextNumber(b, position, &next);
        const char* number = b.Text + position;
        std::size_t n = 0;
        if (indexed && bytes <= MaxNumberUnits && PlainNumber(number, bytes)) {
            // Plain ASCII: widened unit for unit, then cleaned up as a
            // single lookup would.
            char16_t wide[MaxNumberUnits + 1];
            for (std::size_t i = 0; i < bytes; ++i) wide[i] = static_cast<unsigned char>(number[i]);
            wide[bytes] = 0;
            char16_t clean[MaxNumberUnits + 2];
            const char16_t* looked = TextToLookUp(wide, bytes, b.Flags, clean);
            IndexedBlock block;
            std::uint32_t id = IndexedAnswerId(index, NulText16{looked}, &block);
            if (FinishedAnswerOf(index, id) == nullptr) id = 0;
            std::uint64_t* seen = nullptr;
            std::uint64_t key = 0;
            if (kept && id != 0 && done < MostShownRecords) {
                const std::uint32_t carrier = block.Slot >= 0 ? index.HandsetDetail[block.Slot][block.Key] : 0;
                const int complete = JudgeCompleteness(query, looked, DetailsKindOf(index, id));
                // id < 0x10000 (AdoptAnswerIndex), carrier a uint16.
                key = std::uint64_t{id} << 48 | std::uint64_t{carrier & 0xFFFFu} << 32 |
                      std::uint64_t{static_cast<std::uint8_t>(complete)} << 24;
                const std::uint32_t mixed = id << 16 ^ (carrier & 0xFFFFu) ^ static_cast<std::uint32_t>(complete) << 24;
                seen = &shown[(mixed * 2654435761u) >> (32 - bits)];
            }
            // The bytes of the record shown before, as ends tells them.
            std::size_t from = 0, to = 0;
            if (seen != nullptr && (*seen & ~std::uint64_t{0xFFFFFF}) == key && (*seen & 0xFFFFFF) != 0) {
                const std::size_t k = (*seen & 0xFFFFFF) - 1;
                from = k == 0 ? 0 : b.Ends[k - 1];
                to = b.Ends[k];
            }
            if (from < to && to <= used && used + (to - from) <= b.OutSize) {
                n = to - from;
                std::memmove(b.Out + used, b.Out + from, n);
            } else {
                WhereaboutsDetails details;
                DescribeIndexedAnswer(query, looked, id, block, b.Flags, &details);
                BoundedText record(b.Out + used, b.OutSize - used);
                RenderJson(record, "", 0, details);
                record.Append('\n');
                if (!record.Fits()) break;
                n = record.Size();
                if (seen != nullptr) *seen = key | (done + 1);
            }
        } else {
            WhereaboutsDetails details;
            LookUp(number, bytes, b.Flags, &details);
            BoundedText record(b.Out + used, b.OutSize - used);
            RenderJson(record, "", 0, details);
            record.Append('\n');
            if (!record.Fits()) break;
            n = record.Size();
        }
        used += n;
        b.Ends[done] = used;
        position = next;
    }
    *consumed = position;
    return done;
}

}  // namespace
}  // namespace whereabouts::details

using namespace whereabouts;
using namespace whereabouts::details;

extern "C" {

const char* WhereaboutsDetailsVersion(void) { return WHEREABOUTS_VERSION; }

int WhereaboutsDetailsAbiVersion(void) { return WHEREABOUTS_DETAILS_ABI_VERSION; }

int WhereaboutsDetailsHasDataSet(void) {
    UseDataSet();
    return AnsweringQueryObject().ViewBase != nullptr ? 1 : 0;
}

const char* WhereaboutsKindName(int kind) { return KindName(kind); }

const char* WhereaboutsCostName(int cost) { return CostName(cost); }

int WhereaboutsDescribeDataSet(char* text, size_t size, size_t* written) {
    if (text == nullptr) return WHEREABOUTS_MISSING_POINTER;
    UseDataSet();
    char line[256];
    const bool open = DescribeDataSet(line, sizeof line);
    return Deliver(line, std::strlen(line), text, size, written,
                   open ? WHEREABOUTS_ANSWERED : WHEREABOUTS_NO_ANSWER);
}

int WhereaboutsDescribeDataSetVersion(char* text, size_t size, size_t* written) {
    if (text == nullptr) return WHEREABOUTS_MISSING_POINTER;
    UseDataSet();
    char lines[WHEREABOUTS_DETAILS_VERSION_BYTES];
    const bool open = DescribeDataSetVersion(lines, sizeof lines);
    return Deliver(lines, std::strlen(lines), text, size, written, open ? WHEREABOUTS_ANSWERED : WHEREABOUTS_NO_ANSWER);
}

int WhereaboutsNoDataSetMessage(char* text, size_t size, size_t* written) {
    if (text == nullptr) return WHEREABOUTS_MISSING_POINTER;
    UseDataSet();
    if (AnsweringQueryObject().ViewBase != nullptr) return Deliver("", 0, text, size, written, WHEREABOUTS_ANSWERED);
    char message[WHEREABOUTS_DETAILS_MESSAGE_BYTES];
    const std::size_t n = DescribeMissingDataSet(message, sizeof message);
    return Deliver(message, n, text, size, written, WHEREABOUTS_NO_ANSWER);
}

int WhereaboutsCleanNumber16(const WhereaboutsUnit* number, WhereaboutsUnit* out, size_t out_units,
                             size_t* written) {
    if (number == nullptr || out == nullptr) return WHEREABOUTS_MISSING_POINTER;
    const auto* units = reinterpret_cast<const char16_t*>(number);
    auto* text = reinterpret_cast<char16_t*>(out);
    const std::size_t length = static_cast<std::size_t>(TextLengthUpTo16(units, MaxNumberUnits + 1));
    if (length > MaxNumberUnits) {
        if (out_units > 0) out[0] = 0;
        if (written != nullptr) *written = 0;
        return WHEREABOUTS_DETAILS_BAD_NUMBER;
    }
    char16_t room[MaxNumberUnits + 2];
    std::size_t n = 0;
    const char16_t* clean = CleanNumber(units, length, room, &n);
    if (written != nullptr) *written = n;
    if (n + 1 > out_units) {
        if (out_units > 0) out[0] = 0;
        return WHEREABOUTS_DETAILS_BUFFER_TOO_SMALL;
    }
    if (clean != text) std::memmove(text, clean, (n + 1) * sizeof(char16_t));
    return WHEREABOUTS_ANSWERED;
}

int WhereaboutsCleanNumber(const char* number, size_t number_bytes, char* out, size_t out_size,
                           size_t* written) {
    if (number == nullptr || out == nullptr) return WHEREABOUTS_MISSING_POINTER;
    DecodedNumber decoded;
    Decode(number, number_bytes, &decoded);
    if (!decoded.Valid) {
        if (out_size > 0) out[0] = 0;
        if (written != nullptr) *written = 0;
        return WHEREABOUTS_DETAILS_BAD_NUMBER;
    }
    char16_t room[MaxNumberUnits + 2];
    const char16_t* clean = CleanNumber(decoded.Units, decoded.Length, room);
    char text[3 * (MaxNumberUnits + 1)];
    return Deliver(text, text::EncodeUtf8(clean, text), out, out_size, written, WHEREABOUTS_ANSWERED);
}

int WhereaboutsGetAnswer16(const WhereaboutsUnit* number, unsigned flags, WhereaboutsUnit* answer) {
    if (number == nullptr || answer == nullptr) return WHEREABOUTS_MISSING_POINTER;
    UseDataSet();
    const auto* units = reinterpret_cast<const char16_t*>(number);
    auto* out = reinterpret_cast<char16_t*>(answer);
    if ((flags & WHEREABOUTS_DETAILS_RAW) != 0) return AnswerIn(flags, units, out);
    const std::size_t length = static_cast<std::size_t>(TextLengthUpTo16(units, MaxNumberUnits + 1));
    const AnswerIndexView& index = AnsweringQueryObject().Answers;
    const int language = IndexedLanguage(index, flags);
    if (language >= 0 && length <= MaxNumberUnits && PlainNumber(units, length)) {
        const std::uint32_t id = IndexedCleanAnswerId(index, SizedText<char16_t>{units, length});
        return GiveIndexedAnswer16(index, id, out, language);
    }
    char16_t room[MaxNumberUnits + 2];
    const char16_t* text = TextToLookUp(units, length, flags, room);
    if (text == nullptr) {
        answer[0] = 0;
        return WHEREABOUTS_NO_ANSWER;
    }
    return AnswerIn(flags, text, out);
}

int WhereaboutsGetAnswer(const char* number, size_t number_bytes, unsigned flags, char* answer,
                         size_t answer_size, size_t* written) {
    if (number == nullptr || answer == nullptr) return WHEREABOUTS_MISSING_POINTER;
    UseDataSet();
    char room[WHEREABOUTS_DETAILS_ANSWER_BYTES];
    const char* text = nullptr;
    std::size_t n = 0;
    const int result = AnswerUtf8(AnsweringQueryObject().Answers, number, MeasureNumber(number, number_bytes), flags,
                                  room, &text, &n);
    return Deliver(text, n, answer, answer_size, written, result);
}

int WhereaboutsGetDetails16(const WhereaboutsUnit* number, unsigned flags, WhereaboutsDetails* details) {
    if (number == nullptr || details == nullptr) return WHEREABOUTS_MISSING_POINTER;
    UseDataSet();
    const auto* units = reinterpret_cast<const char16_t*>(number);
    if ((flags & WHEREABOUTS_DETAILS_RAW) != 0) return DescribeNumber(units, flags, details);
    const std::size_t length = static_cast<std::size_t>(TextLengthUpTo16(units, MaxNumberUnits + 1));
    return LookUp16(units, length, flags, details);
}

int WhereaboutsGetDetails(const char* number, size_t number_bytes, unsigned flags, WhereaboutsDetails* details) {
    if (number == nullptr || details == nullptr) return WHEREABOUTS_MISSING_POINTER;
    return LookUp(number, number_bytes, flags, details);
}

int WhereaboutsRenderJson(const char* number, size_t number_bytes, const WhereaboutsDetails* details, char* json,
                          size_t json_size, size_t* written) {
    if (number == nullptr || details == nullptr || json == nullptr) return WHEREABOUTS_MISSING_POINTER;
    // Most numbers are short ASCII without NUL, shown as they are.
    const std::size_t bytes = MeasureNumber(number, number_bytes);
    if (bytes <= MaxNumberUnits && PlainAscii(number, bytes)) return Render(number, bytes, *details, json, json_size, written);
    DecodedNumber decoded;
    Decode(number, number_bytes, &decoded);
    ShownNumber shown(number, number_bytes, decoded);
    return Render(shown.Text, shown.Bytes, *details, json, json_size, written);
}

int WhereaboutsGetJson(const char* number, size_t number_bytes, unsigned flags, char* json, size_t json_size,
                       size_t* written) {
    if (number == nullptr || json == nullptr) return WHEREABOUTS_MISSING_POINTER;
    DecodedNumber decoded;
    Decode(number, number_bytes, &decoded);
    WhereaboutsDetails details;
    if (decoded.Valid) {
        LookUp16(decoded.Units, decoded.Length, flags, &details);
    } else {
        ClearDetails(&details);
    }
    ShownNumber shown(number, number_bytes, decoded);
    const int rendered = Render(shown.Text, shown.Bytes, details, json, json_size, written);
    return rendered == WHEREABOUTS_ANSWERED ? details.result : rendered;
}

size_t WhereaboutsLookUpBatch(const char* text, size_t text_bytes, size_t number_count, unsigned flags,
                              char* out, size_t out_size, size_t* ends, size_t* consumed) {
    if (consumed != nullptr) *consumed = 0;
    if (text == nullptr || out == nullptr || ends == nullptr || consumed == nullptr) return 0;
    UseDataSet();
    const Batch batch{text,     text_bytes, number_count, flags & ~WHEREABOUTS_DETAILS_BATCH_JSON,
                      out,      out_size,   ends,         &AnsweringQueryObject()};
    return (flags & WHEREABOUTS_DETAILS_BATCH_JSON) != 0 ? JsonRecords(batch, consumed) : AnswerRecords(batch, consumed);
}

}  // extern "C"
